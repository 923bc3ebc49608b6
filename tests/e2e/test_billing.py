"""Billing a consultation at the doctor's desk, and the bill on the front desk's payments page."""

import os
import sys
import unittest
from decimal import Decimal

import billing
import frontdesk
import records
from practice import Run, is_showing, wait_until

UNBILLED = ("select first 1 p.CODE_PATIENT, p.NOM_PATIENT, p.PRENOM_PATIENT from TB_PATIENT p "
            "where (select count(*) from TB_CONSULTATION c where c.CODE_PATIENT = p.CODE_PATIENT) = 1 "
            "and not exists (select 1 from TB_SUIVI_REG s where s.CODE_PATIENT = p.CODE_PATIENT) "
            "order by p.CODE_PATIENT_INT")
FIGURES = ("TOTAL", "VERSEMENT", "SOLDE")


class Billing(unittest.TestCase):
    def test_a_consultation_billed_and_listed_at_the_front_desk(self):
        with Run("billing") as run:
            db = run.db
            patient = db.rows(UNBILLED)[0]
            doctor = run.workstation("cabinet").start()
            with run.step("the doctor logs in and opens the consultation of a patient never billed"):
                frontdesk.login(doctor, "DOCTEUR")
                billing._open_consultation(doctor, patient["NOM_PATIENT"], patient["PRENOM_PATIENT"])

            with run.step("Réglement opens the billing window and creates the follow-up record"):
                window, consultation = billing.open_billing(doctor)
                self.assertEqual(consultation["CODE_PATIENT"], patient["CODE_PATIENT"])
                self.assertEqual(consultation["DATE_REGLEMENT"], frontdesk.today().isoformat())
                self.assertEqual(billing.boxes(doctor, window),
                                 {billing.TOTAL: "0.00", billing.PAID: "0.00", billing.BALANCE: "0.00"})
                for shown in doctor.windows():
                    run.unnamed.update(doctor.unnamed_controls(shown))

            with run.step("two acts billed, 1000 DA paid: total, payment and balance stored"):
                record = billing.bill(doctor, consultation,
                                      [("AUSCULTATION", 1500), ("ECHO", 2000)], 1000)
                self.assertEqual([billing.amount(record[k]) for k in FIGURES], [3500, 1000, -2500])

            desk = run.workstation("accueil").start()
            with run.step("the secretary logs in at the front desk"):
                frontdesk.login(desk, "SECRETAIRE")
            with run.step("her payments page lists the bill with the database's sums"):
                row, footer = billing.payments_page(desk, consultation)
                self.assertEqual([billing.amount(row[f"{k} (DA)"]) for k in FIGURES],
                                 [3500, 1000, -2500])
                for shown in desk.windows():
                    run.unnamed.update(desk.unnamed_controls(shown))

            with run.step("the payment box edits like a number field; the close box asks"):
                window, _ = billing.open_billing(doctor)
                paid = doctor.find(billing.PAID, "text", window)
                doctor.focus(paid)
                doctor.key("ctrl+a")
                doctor.type("-")
                doctor.no_message()  # nothing said while typing
                doctor.key("Tab")
                doctor.answer("OK", expect="'-' n'est pas une valeur en virgule flottante correcte")
                doctor.no_message()
                doctor.focus(paid)
                doctor.key("ctrl+a", "BackSpace")
                # Emptied, it stays empty while the focus is in it: nothing refills it.
                wait_until(lambda: billing.boxes(doctor, window)[billing.PAID] == "", 5,
                           "the payment box emptied")
                doctor.type("1000,5")  # a French comma
                wait_until(lambda: billing.boxes(doctor, window) == {
                    billing.TOTAL: "3500", billing.PAID: "1000,5", billing.BALANCE: "-2499.5"},
                    5, f"1000,5 paid against 3500: {billing.boxes(doctor, window)}")
                doctor.no_message()
                billing.choose_mode(doctor, window, "Chèque")
                doctor.key("alt+F4")
                doctor.answer("Oui", expect="n'ont pas été enregistrés")
                wait_until(lambda: not is_showing(window), 5, "the billing window closed")
                stored = db.rows("select TOTAL, VERSEMENT, SOLDE from TB_SUIVI_REG "
                                 "where CODE_SUIVI_REG = :s", s=consultation["CODE_SUIVI_REG"])[0]
                self.assertEqual([billing.amount(stored[k]) for k in FIGURES],
                                 [3500, Decimal("1000.5"), Decimal("-2499.5")])
                journal = db.rows("select MONTANT, MODE_PAIEMENT from TB_VERSEMENT "
                                  "where CODE_SUIVI_REG = :s order by CODE_VERSEMENT",
                                  s=consultation["CODE_SUIVI_REG"])
                self.assertEqual([(billing.amount(j["MONTANT"]), j["MODE_PAIEMENT"]) for j in journal],
                                 [(1000, "ESPECES"), (Decimal("0.5"), "CHEQUE")])

            with run.step("the same bill open at both desks: a stale payment is re-read, not stored"):
                mine, _ = billing.open_billing(doctor)
                theirs = records.open_bill(desk, consultation["CODE_CONSULTATION"])
                billing.type_payment(desk, theirs, "1200")
                billing.type_payment(doctor, mine, "1500")
                doctor.press("Valider", within=mine)
                billing.stored_payment(db, consultation, 1500)
                doctor.no_message()
                # What she typed stays hers until she stores it.
                self.assertEqual(billing.boxes(desk, theirs)[billing.PAID], "1200")
                desk.press("Valider", within=theirs)
                desk.answer("Oui", expect="modifié ou supprimé par un autre poste")
                wait_until(lambda: billing.boxes(desk, theirs) == {
                    billing.TOTAL: "3500", billing.PAID: "1500", billing.BALANCE: "-2000"}, 5,
                    "her boxes showing the bill as stored")
                desk.press("Valider", within=theirs)
                desk.no_message()
                billing.stored_payment(db, consultation, 1500)

            with run.step("her store reaches the doctor's boxes; the journal holds every payment"):
                billing.type_payment(desk, theirs, "2000")
                desk.press("Valider", within=theirs)
                billing.stored_payment(db, consultation, 2000)
                wait_until(lambda: billing.boxes(doctor, mine) == {
                    billing.TOTAL: "3500", billing.PAID: "2000", billing.BALANCE: "-1500"}, 5,
                    "the doctor's boxes following her store")
                paid = db.value("select sum(MONTANT) from TB_VERSEMENT where CODE_SUIVI_REG = :s",
                                s=consultation["CODE_SUIVI_REG"])
                self.assertEqual(billing.amount(paid), 2000)
                doctor.press("Fermer", within=mine)
                wait_until(lambda: not is_showing(mine), 5, "the doctor's billing window closed")
                doctor.no_message()

            with run.step("Reçu: the patient's receipt exported to PDF holds the bill as stored"):
                text = billing.receipt_pdf(desk, theirs, os.path.join(run.dir, "recu.pdf"),
                                           consultation)
                for written in ("REÇU", f"{patient['NOM_PATIENT']} {patient['PRENOM_PATIENT']}",
                                "AUSCULTATION 1 500,00 DA", "ECHO 2 000,00 DA",
                                "Total facture 3 500,00 DA", "Versé 2 000,00 DA",
                                "Reste à payer 1 500,00 DA", "Mode de paiement Espèces"):
                    self.assertIn(written, text)
                desk.press("Fermer", within=theirs)
                wait_until(lambda: not is_showing(theirs), 5, "her billing window closed")

            if run.unnamed:
                print("controls without an accessible name:\n  " + "\n  ".join(sorted(run.unnamed)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
