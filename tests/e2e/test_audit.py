"""Who did what: a doctor who mistypes his password, then opens a patient's consultation and
bills it, leaves that trail in the access journal, written by the database and the program;
the administrator opens "Journal des accès" on the patient, sees it, and prints the trail."""

import os
import sys
import unittest

import billing
import frontdesk

from practice import PASSWORDS, Run, is_showing, wait_until

UNBILLED = ("select first 1 p.CODE_PATIENT, p.NOM_PATIENT, p.PRENOM_PATIENT from TB_PATIENT p "
            "where (select count(*) from TB_CONSULTATION c where c.CODE_PATIENT = p.CODE_PATIENT) = 1 "
            "and not exists (select 1 from TB_SUIVI_REG s where s.CODE_PATIENT = p.CODE_PATIENT) "
            "order by p.CODE_PATIENT_INT")


class Audit(unittest.TestCase):
    def test_the_trail_a_doctor_leaves_and_the_administrator_reads(self):
        with Run("audit") as run:
            db = run.db
            patient = db.rows(UNBILLED)[0]
            code = patient["CODE_PATIENT"]
            start = int(db.value("select coalesce(max(CODE_JOURNAL), 0) from TB_JOURNAL"))
            doctor = run.workstation("cabinet").start()
            with run.step("the doctor mistypes his password, then logs in"):
                dialog = doctor.window("Identification", timeout=20)
                combo = doctor.find(roles="combo box", within=dialog)
                doctor.focus(combo)
                doctor.type("DOCTEUR")
                wait_until(lambda: combo.name == "DOCTEUR", 5, "DOCTEUR chosen")
                doctor.fill("Mot de passe", "pas-le-bon", ("password text",), dialog)
                doctor.key("Return")
                doctor.answer("OK", expect="Mot de passe invalide")
                frontdesk.login(doctor, "DOCTEUR")

            with run.step("he opens the patient's consultation (F1) and bills it: 700 DA"):
                billing._open_consultation(doctor, patient["NOM_PATIENT"], patient["PRENOM_PATIENT"])
                _, consultation = billing.open_billing(doctor)
                billing.bill(doctor, consultation, [("AUSCULTATION", 1500)], 700)

            with run.step("the journal holds his failed login, his login, the read and the payment"):
                def trail():
                    return db.rows("select UTILISATEUR, PROFIL, NATURE, TABLE_NOM, CLE, CODE_PATIENT, "
                                   "DETAIL, SURVENU from TB_JOURNAL where CODE_JOURNAL > :s "
                                   "order by CODE_JOURNAL", s=start)
                wait_until(lambda: any(r["TABLE_NOM"] == "TB_SUIVI_REG" and
                                       "VERSEMENT" in (r["DETAIL"] or "") for r in trail()),
                           10, "the payment journalled")
                rows = trail()
                failed = [r for r in rows if r["NATURE"] == "ECHEC_CONNEXION"]
                self.assertEqual([r["CLE"] for r in failed], ["DOCTEUR"], rows)
                # Written at his next login, with the time it happened.
                self.assertIsNotNone(failed[0]["SURVENU"])
                self.assertEqual(failed[0]["UTILISATEUR"], "DOCTEUR")
                self.assertTrue(any(r["NATURE"] == "CONNEXION" and r["UTILISATEUR"] == "DOCTEUR"
                                    for r in rows), rows)
                reads = [r for r in rows if r["NATURE"] == "CONSULTATION" and r["CODE_PATIENT"] == code]
                self.assertIn("Examen clinique (F1)", [r["DETAIL"] for r in reads], rows)
                payment = [r for r in rows if r["TABLE_NOM"] == "TB_SUIVI_REG"
                           and r["NATURE"] == "MODIFICATION" and "VERSEMENT" in r["DETAIL"]]
                self.assertTrue(payment, rows)
                self.assertIn("→ 700.0000", payment[-1]["DETAIL"])
                self.assertEqual((payment[-1]["UTILISATEUR"], payment[-1]["PROFIL"],
                                  payment[-1]["CODE_PATIENT"]), ("DOCTEUR", "MEDECIN", code))

            admin = run.workstation("direction").start()
            path = os.path.join(run.dir, "journal-des-acces.pdf")
            with run.step("the administrator opens Journal des accès on the patient and prints it"):
                main = frontdesk.login(admin, "ADMINISTRATEUR", PASSWORDS["ADMINISTRATEUR"])
                admin.press("Administration BD", ("page tab",), main)
                admin.press("Journal des accès", within=main)
                journal = admin.window("Journal des accès")
                run.unnamed.update(admin.unnamed_controls(journal))
                admin.fill("Code du patient", code, ("text",), journal)
                admin.press("Afficher", within=journal)
                grid = admin.find(None, "table", journal)
                wait_until(lambda: any("Examen clinique (F1)" in cells and "DOCTEUR" in cells
                                       for cells in admin.table_rows(grid)), 10,
                           "the doctor's read listed")
                admin.no_message()
                admin.press("Imprimer le dossier", within=journal)
                text = admin.export_pdf(path)
                admin.press("Fermer", within=journal)
                wait_until(lambda: not is_showing(journal), 5, "the journal window closed")

            with run.step("on paper: the patient's trail with the doctor's read and payment"):
                self.assertIn("JOURNAL DES ACCÈS AU DOSSIER", text)
                self.assertIn(code, text)
                # A cell's words wrap inside its column: "Consultation du" / "dossier".
                for expected in ("Consultation du", "Examen clinique (F1)", "DOCTEUR",
                                 "VERSEMENT", "→ 700.0000"):
                    self.assertIn(expected, text)
                # The administrator's own export is an event of the file too.
                wait_until(lambda: int(db.value(
                    "select count(*) from TB_JOURNAL where NATURE = 'EXPORT_PDF' and "
                    "CODE_PATIENT = :p and UTILISATEUR = 'ADMINISTRATEUR'", p=code)) == 1, 5,
                    "the export journalled")

            if run.unnamed:
                print("controls without an accessible name:\n  " + "\n  ".join(sorted(run.unnamed)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
