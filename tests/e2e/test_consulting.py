"""The consulting room while the front desk works: from the next patient's name to his
prescription, its PDF, his follow-up appointment and his analyses."""

import os
import sys
import time
import unittest

import consulting
import frontdesk
from practice import Run, wait_until


class ConsultingRoom(unittest.TestCase):
    def test_a_consultation_from_call_to_analyses(self):
        with Run("consulting") as run:
            db = run.db
            desk = run.workstation("accueil").start()
            room = run.workstation("cabinet").start()
            with run.step("the secretary and the doctor log in"):
                frontdesk.login(desk, "SECRETAIRE")
                frontdesk.login(room, "DOCTEUR")

            with run.step("she files a new patient and books him for today"):
                code = frontdesk.create_patient(desk, {
                    "NOM PATIENT": "ZERROUKI", "PRENOM PATIENT": "NADIR", "SEXE": "MASCULIN",
                    "ADRESSE": "7 RUE DES FRERES BOUADOU, BLIDA", "DATE NAISSANCE": "02071975"})
                frontdesk.book_for_today(desk)
                wait_until(lambda: [r["Examiné ?"] for r in frontdesk.waiting_rows(desk)
                                    if r["NOM"] == "ZERROUKI"] == ["-1"], 5,
                           "ZERROUKI in the waiting room, not yet examined")

            with run.step("the doctor finds him by typing the beginning of his name"):
                patient = consulting.find_patient(room, "zerr")
                self.assertEqual(patient["CODE_PATIENT"], code)

            with run.step("F1 opens his consultation window, nobody called in yet"):
                consulting.open_consultation(room, patient)
                self.assertEqual(db.rows("select NOM_PRENOM from TB_TMP_ATTENTE"), [])
                self.assertEqual(consulting.next_patient_pane(room), "")

            with run.step("she calls him in: his name reaches the doctor within a second"):
                frontdesk.go_to_row(desk, frontdesk.waiting_room_table(desk),
                                    lambda row: row["NOM"] == "ZERROUKI")
                desk.press("Prochain patient ...")
                # Her confirmation comes once the name is stored: the doctor's clock starts.
                said, _ = desk.message()
                called = time.monotonic()
                self.assertIn("[ZERROUKI NADIR] est le prochain patient", said)
                wait_until(lambda: consulting.next_patient_pane(room) == "ZERROUKI NADIR", 5,
                           "ZERROUKI NADIR in the doctor's next-patient pane")
                delay = time.monotonic() - called
                print(f"   the doctor's pane names him {delay:.2f} s after her confirmation")
                self.assertLess(delay, 1.5)
                desk.answer("OK")
                self.assertEqual(db.value("select NOM_PRENOM from TB_TMP_ATTENTE"),
                                 "ZERROUKI NADIR")

            with run.step("he records the consultation; the waiting room marks him examined"):
                consultation = consulting.new_consultation(
                    room, patient, "Fièvre et toux depuis 3 jours",
                    "Sibilants bilatéraux, T 38,5", "Radiographie du thorax normale")
                wait_until(lambda: [r["Examiné ?"] for r in frontdesk.waiting_rows(desk)
                                    if r["NOM"] == "ZERROUKI"] == ["1"], 5,
                           "the front desk seeing him examined")

            medicines = [("DOLI", "DOLIPRANE 1000 MG", "1 CP 3 FOIS PAR JOUR"),
                         ("AUG", "AUGMENTIN 1 G/125 MG", "1 SACHET MATIN ET SOIR PENDANT 8 JOURS")]
            with run.step("he prescribes two medicines picked from the catalogue's list"):
                catalogue = {r["NOM_COMMERCIAL"]
                             for r in db.rows("select NOM_COMMERCIAL from TB_DCI")}
                self.assertLessEqual({name for _, name, _ in medicines}, catalogue)
                consulting.prescribe(room, consultation, medicines)

            with run.step("he exports the prescription's printout to PDF"):
                path = os.path.join(run.dir, "ordonnance ZERROUKI.pdf")
                info, _ = consulting.print_prescription_pdf(room, consultation, path)
                print("   " + next(l for l in info.splitlines() if l.startswith("Page size")))

            with run.step("he books the follow-up in ten days"):
                consulting.book_follow_up(room, consultation, days=10)

            with run.step("he orders an analysis"):
                consulting.order_analysis(room, consultation, "NFS, CRP")

            for station in run.stations:
                for window in station.windows():
                    run.unnamed.update(station.unnamed_controls(window))
            if run.unnamed:
                print("controls without an accessible name:\n  " + "\n  ".join(sorted(run.unnamed)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
