"""A practice's day: the front desk and the consulting room at once, on one served database."""

import sys
import unittest

import frontdesk
from practice import Run, wait_until


class PracticeDay(unittest.TestCase):
    def test_a_practice_day(self):
        with Run("day") as run:
            db = run.db
            desk = run.workstation("accueil").start()
            with run.step("the secretary logs in"):
                frontdesk.login(desk, "SECRETAIRE")

            with run.step("she creates a patient"):
                code = frontdesk.create_patient(desk, {
                    "NOM PATIENT": "BENALI", "PRENOM PATIENT": "KARIM", "SEXE": "MASCULIN",
                    "ADRESSE": "12 RUE DES OLIVIERS, ORAN", "DATE NAISSANCE": "14031980"})
                row = db.rows("select NOM_PATIENT, PRENOM_PATIENT, SEXE, DATE_NAISSANCE "
                              "from TB_PATIENT where CODE_PATIENT = :c", c=code)
                self.assertEqual(row, [{"NOM_PATIENT": "BENALI", "PRENOM_PATIENT": "KARIM",
                                        "SEXE": "MASCULIN", "DATE_NAISSANCE": "1980-03-14"}])

            with run.step("she books him for today and the waiting room lists him"):
                frontdesk.book_for_today(desk)
                wait_until(lambda: any(r["NOM"] == "BENALI" for r in frontdesk.waiting_rows(desk)),
                           5, "BENALI in the waiting room")
                stored = db.rows("select NOM_PATIENT, PRENOM_PATIENT, EXAMEN from TB_SALLE_ATTENTE "
                                 "where CODE_PATIENT = :c and JOUR_VISITE = current_date", c=code)
                self.assertEqual(len(stored), 1, stored)

            with run.step("she names him the next patient"):
                frontdesk.name_next_patient(desk, "BENALI", "KARIM")
                self.assertEqual(db.value("select NOM_PRENOM from TB_TMP_ATTENTE"), "BENALI KARIM")

            for station in run.stations:
                for window in station.windows():
                    run.unnamed.update(station.unnamed_controls(window))
            if run.unnamed:
                print("controls without an accessible name:\n  " + "\n  ".join(sorted(run.unnamed)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
