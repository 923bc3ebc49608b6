"""The patient's history printed to PDF by the doctor, and a right taken away from a profile
by the administrator, as the profile's user then meets it. One run: the accessibility
registry of a process follows the first session bus it met."""

import os
import sys
import unittest

import pyatspi

import frontdesk
import records
from practice import Run, is_showing, states, text_of, wait_until


def history_patient(db):
    """A patient with consultations, prescribed medicines and analyses, whose name no other
    name begins with, so that typing it finds him first; the one whose history varies most."""
    return db.rows(
        "select first 1 p.CODE_PATIENT, p.NOM_PATIENT from TB_PATIENT p "
        "where exists (select 1 from TB_CONSULTATION c join TB_ANALYSES a "
        "  on a.CODE_CONSULTATION = c.CODE_CONSULTATION where c.CODE_PATIENT = p.CODE_PATIENT) "
        "and exists (select 1 from TB_CONSULTATION c join TB_ORDONNANCE o "
        "  on o.CODE_CONSULTATION = c.CODE_CONSULTATION join TB_LISTE_MEDICAMENT l "
        "  on l.CODE_ORDONNANCE = o.CODE_ORDONNANCE where c.CODE_PATIENT = p.CODE_PATIENT) "
        "and not exists (select 1 from TB_PATIENT q where q.CODE_PATIENT <> p.CODE_PATIENT "
        "  and q.NOM_PATIENT starting with p.NOM_PATIENT) "
        "order by (select count(distinct c.MOTIFS_CONSULTATION) from TB_CONSULTATION c "
        "  where c.CODE_PATIENT = p.CODE_PATIENT) "
        "+ (select count(distinct l.NOM_MEDICAMENT) from TB_CONSULTATION c join TB_ORDONNANCE o "
        "  on o.CODE_CONSULTATION = c.CODE_CONSULTATION join TB_LISTE_MEDICAMENT l "
        "  on l.CODE_ORDONNANCE = o.CODE_ORDONNANCE where c.CODE_PATIENT = p.CODE_PATIENT) desc")[0]


class Records(unittest.TestCase):
    def test_history_and_rights(self):
        with Run("records") as run:
            db = run.db
            doctor = run.workstation("cabinet").start()
            desk = run.workstation("accueil").start()
            with run.step("the doctor and the secretary log in"):
                frontdesk.login(doctor, "DOCTEUR")
                frontdesk.login(desk, "SECRETAIRE")

            patient = history_patient(db)
            with run.step(f"F2 on {patient['NOM_PATIENT']}: the history exported to PDF"):
                path = os.path.join(run.dir, "dossier.pdf")
                code, text = records.history_pdf(doctor, path, patient["NOM_PATIENT"].lower())
                self.assertEqual(code, patient["CODE_PATIENT"])
                for heading in ("IDENTIFICATION", "ANTECEDENTS", "ORDONNANCE N°"):
                    self.assertIn(heading, text)

            bill = db.rows("select first 1 CODE_CONSULTATION from TB_SUIVI_REG "
                           "where SOLDE < 0 order by CODE_CONSULTATION")[0]["CODE_CONSULTATION"]
            stored = lambda: db.rows("select VERSEMENT, SOLDE from TB_SUIVI_REG "
                                     "where CODE_CONSULTATION = :c", c=bill)
            before = stored()
            with run.step("the administrator types his password as soon as the login shows"):
                admin = run.workstation("admin").start()
                frontdesk.login_at_once(admin)

            with run.step("the administrator takes ECRIRE of REGLEMENTS from SECRETAIRE"):
                granted = records.take_right_away(admin, "SECRETAIRE", "REGLEMENTS", "ECRIRE")
                self.assertTrue(all("S" in p for p in granted.values()), granted)

            with run.step("in her session of before, the server itself refuses her payment"):
                window = records.open_bill(desk, bill)
                text, details = records.try_payment(desk, window, "100")
                self.assertIn("pas le droit de modifier les règlements", text)
                self.assertIn("no permission for UPDATE access to TABLE TB_SUIVI_REG", details)
                self.assertEqual(stored(), before)
                desk.press("Fermer", within=window)

            with run.step("logged in again, the billing window is read-only for her"):
                desk.stop()
                desk.start()
                frontdesk.login(desk, "SECRETAIRE")
                window = records.open_bill(desk, bill)
                # Said once as it opens; then nothing offers a change the server would refuse.
                desk.answer("OK", expect="Accès non autorisé pour le profil SECRETAIRE")
                desk.no_message()
                lines = desk.find("Ajouter", "push button", window)
                self.assertFalse(states(lines).contains(pyatspi.STATE_ENABLED))
                # What she types into the payment box changes nothing.
                paid = desk.find("Versement (DA)", "text", window)
                shown = text_of(paid)
                desk.focus(paid)
                desk.type("9")
                self.assertEqual(text_of(paid), shown)
                validate = desk.find("Valider", "push button", window)
                self.assertFalse(states(validate).contains(pyatspi.STATE_ENABLED))
                desk.press("Fermer", within=window)
                wait_until(lambda: not is_showing(window), 5, "the billing window closed")
                desk.no_message()
                self.assertEqual(stored(), before)

            with run.step("the administrator takes LIRE of REGLEMENTS from SECRETAIRE"):
                granted = records.take_right_away(admin, "SECRETAIRE", "REGLEMENTS", "LIRE")
                self.assertEqual(granted, {t: set() for t in records.AREA_TABLES["REGLEMENTS"]})

            with run.step("logged in again, the payments are not offered to her"):
                desk.stop()
                desk.start()
                main = frontdesk.login(desk, "SECRETAIRE")
                tab = desk.find("GESTION DES REGLEMENTS", "page tab", main)
                self.assertEqual(tab.description, "Accès non autorisé pour le profil SECRETAIRE")
                # The greyed tab still says it is enabled on the accessibility bus and takes its
                # press: then the server refuses the payments to her role.
                if states(tab).contains(pyatspi.STATE_ENABLED):
                    desk.press("GESTION DES REGLEMENTS", ("page tab",), main)
                    desk.answer("OK", expect="Votre profil n'a pas le droit de lire les règlements")
                grid = desk.find(None, {"tree", "table"}, main, showing=False,
                                 match=lambda t: "CODE_CONSULTATION" in desk.headers(t))
                self.assertEqual(desk.table_rows(grid), [])

            # Every line once, inside the page: none printed again in the next page's margin;
            # each page's foot names the patient and says "page n / N".
            with run.step("the history's PDF prints nothing but its foot in its margins"):
                running = db.rows("select NOM_PATIENT, PRENOM_PATIENT from TB_PATIENT "
                                  "where CODE_PATIENT = :c", c=code)[0]
                running = (f"{running['NOM_PATIENT']} {running['PRENOM_PATIENT']} "
                           f"DOSSIER N° {code}")
                self.assertEqual(records.printed_in_margins(path, running), [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
