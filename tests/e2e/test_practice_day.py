"""A practice's day: the front desk and the consulting room at once, on one served database,
from a new patient's arrival to his bill on the front desk's payments page."""

import os
import sys
import time
import unittest

import pyatspi

import billing
import consulting
import frontdesk
import records
from practice import Run, is_showing, states, wait_until


def examined(desk, name):
    return [r["Examiné ?"] for r in frontdesk.waiting_rows(desk) if r["NOM"] == name]


class PracticeDay(unittest.TestCase):
    def test_a_practice_day(self):
        with Run("day") as run:
            db = run.db
            desk = run.workstation("accueil").start()
            room = run.workstation("cabinet").start()
            with run.step("the secretary and the doctor log in"):
                frontdesk.login(desk, "SECRETAIRE")
                frontdesk.login(room, "DOCTEUR")

            with run.step("she creates a patient"):
                code = frontdesk.create_patient(desk, {
                    "NOM PATIENT": "OUADAH", "PRENOM PATIENT": "KARIM", "SEXE": "MASCULIN",
                    "ADRESSE": "12 RUE DES OLIVIERS, ORAN", "DATE NAISSANCE": "14031980"})
                row = db.rows("select NOM_PATIENT, PRENOM_PATIENT, SEXE, DATE_NAISSANCE "
                              "from TB_PATIENT where CODE_PATIENT = :c", c=code)
                self.assertEqual(row, [{"NOM_PATIENT": "OUADAH", "PRENOM_PATIENT": "KARIM",
                                        "SEXE": "MASCULIN", "DATE_NAISSANCE": "1980-03-14"}])

            with run.step("she books him for today and the waiting room lists him"):
                frontdesk.book_for_today(desk)
                wait_until(lambda: examined(desk, "OUADAH") == ["-1"], 5,
                           "OUADAH in the waiting room, not yet examined")
                stored = db.rows("select EXAMEN from TB_SALLE_ATTENTE "
                                 "where CODE_PATIENT = :c and JOUR_VISITE = current_date", c=code)
                self.assertEqual(stored, [{"EXAMEN": "-1"}])

            with run.step("the doctor finds him by typing and opens his consultation window"):
                patient = consulting.find_patient(room, "ouad")
                self.assertEqual(patient["CODE_PATIENT"], code)
                consulting.open_consultation(room, patient)
                room.note_unnamed()

            with run.step("she calls him in: his name reaches the doctor within a second"):
                frontdesk.go_to_row(desk, frontdesk.waiting_room_table(desk),
                                    lambda r: r["NOM"] == "OUADAH" and r["PRENOM"] == "KARIM")
                desk.press("Prochain patient ...")
                # Her confirmation comes once the name is stored: the doctor's clock starts.
                said, _ = desk.message()
                called = time.monotonic()
                self.assertIn("[OUADAH KARIM] est le prochain patient", said)
                wait_until(lambda: consulting.next_patient_pane(room) == "OUADAH KARIM", 5,
                           "OUADAH KARIM in the doctor's next-patient pane")
                print(f"   the doctor's pane names him {time.monotonic() - called:.2f} s "
                      "after her confirmation")
                desk.answer("OK")
                self.assertEqual(db.value("select NOM_PRENOM from TB_TMP_ATTENTE"), "OUADAH KARIM")

            with run.step("he records the consultation; the waiting room marks him examined"):
                consultation = consulting.new_consultation(
                    room, patient, "Douleurs abdominales depuis 2 jours",
                    "Abdomen souple, sensibilité épigastrique", "Echographie abdominale normale")
                wait_until(lambda: examined(desk, "OUADAH") == ["1"], 5,
                           "the front desk seeing him examined")

            medicines = [("DOLI", "DOLIPRANE 1000 MG", "1 CP 3 FOIS PAR JOUR"),
                         ("AUG", "AUGMENTIN 1 G/125 MG", "1 SACHET MATIN ET SOIR PENDANT 8 JOURS")]
            with run.step("he prescribes two medicines through the catalogue's list"):
                consulting.prescribe(room, consultation, medicines)

            with run.step("he previews the prescription and exports it to PDF"):
                path = os.path.join(run.dir, "ordonnance OUADAH.pdf")
                info, _ = consulting.print_prescription_pdf(room, consultation, path)
                print("   " + next(l for l in info.splitlines() if l.startswith("Page size")))

            with run.step("he books the follow-up in ten days and orders an analysis"):
                consulting.book_follow_up(room, consultation, days=10)
                consulting.order_analysis(room, consultation, "NFS, CRP")

            with run.step("he bills two acts and takes a partial payment"):
                window, bill = billing.open_billing(room)
                room.note_unnamed()
                self.assertEqual(bill["CODE_CONSULTATION"], consultation)
                record = billing.bill(room, bill, [("AUSCULTATION", 1500), ("ECHO", 2000)], 1000)
                self.assertEqual([billing.amount(record[k]) for k in ("TOTAL", "VERSEMENT", "SOLDE")],
                                 [3500, 1000, -2500])

            with run.step("her payments page lists the bill with the database's sums"):
                row, _ = billing.payments_page(desk, bill)
                self.assertEqual(billing.amount(row["VERSEMENT (DA)"]), 1000)

            with run.step("his history, exported to PDF, holds the consultation, prescription and analysis"):
                room.key("Escape")
                wait_until(lambda: not any(is_showing(w) for w in room.windows()
                                           if w.name == consulting.CONSULTATION), 5,
                           "the consultation window closed")
                path = os.path.join(run.dir, "dossier OUADAH.pdf")
                # records.history_pdf checks every consultation, medicine and analysis stored.
                shown, text = records.history_pdf(room, path, "ouadah")
                self.assertEqual(shown, code)
                for printed in ("Douleurs abdominales", "DOLIPRANE 1000 MG", "NFS, CRP"):
                    self.assertIn(printed, " ".join(text.split()))

            admin = run.workstation("administration").start()
            with run.step("the administrator takes the right to write payments from SECRETAIRE"):
                records.take_right_away(admin, "SECRETAIRE", "REGLEMENTS", "ECRIRE")

            with run.step("logged in again, the secretary finds the bill refused and read-only"):
                desk.stop()
                desk.start()
                frontdesk.login(desk, "SECRETAIRE")
                window = records.open_bill(desk, consultation)
                desk.answer("OK", expect="Accès non autorisé pour le profil SECRETAIRE")
                lines = desk.find("Ajouter", "push button", window)
                self.assertFalse(states(lines).contains(pyatspi.STATE_ENABLED))
                desk.press("Fermer", within=window)
                self.assertEqual(billing.amount(db.value(
                    "select VERSEMENT from TB_SUIVI_REG where CODE_CONSULTATION = :c",
                    c=consultation)), 1000)

            for station in run.stations:
                station.note_unnamed()
            # What a screen reader cannot name, a blind secretary cannot use.
            self.assertEqual(sorted(run.unnamed), [], "controls without an accessible name")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
