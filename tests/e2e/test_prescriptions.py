"""The prescription editor as the doctor types into it: what is stored is what he chose."""

import os
import sys
import unittest

import consulting
import frontdesk
from practice import Run, is_showing, wait_until

# A patient whose name no other name begins with, so that typing it finds him first.
PATIENT = ("select first 1 p.CODE_PATIENT, p.NOM_PATIENT, p.PRENOM_PATIENT from TB_PATIENT p "
           "where not exists (select 1 from TB_PATIENT q where q.CODE_PATIENT <> p.CODE_PATIENT "
           "and q.NOM_PATIENT starting with p.NOM_PATIENT) order by p.CODE_PATIENT_INT")


class Prescriptions(unittest.TestCase):
    def test_typed_medicine_names(self):
        with Run("prescriptions") as run:
            db = run.db
            room = run.workstation("cabinet").start()
            patient = db.rows(PATIENT)[0]
            with run.step("the doctor opens a new consultation of a patient"):
                frontdesk.login(room, "DOCTEUR")
                consulting.find_patient(room, patient["NOM_PATIENT"].lower())
                consulting.open_consultation(room, patient)
                consultation = consulting.new_consultation(room, patient, "Toux", "RAS", "RAS")

            window = consulting.consultation_window(room)
            room.press("Ajouter", within=room.find("Traitement prescrict", "panel", window))
            editor = room.window(consulting.PRESCRIPTION)
            grid = room.find(None, "table", editor,
                             match=lambda t: "POSOLOGIE" in room.headers(t))
            # A name of no medicine, a brand's beginning typed in small letters.
            with run.step("XYZ typed into the medicine cell is refused, not replaced"):
                room.press("Ajouter", within=editor)
                wait_until(lambda: ["", ""] in room.table_rows(grid), 3, "a new line")
                room.type("XYZ")
                room.key("Tab")
                room.answer("OK", expect="« XYZ » n'est pas dans la liste des médicaments")
                # The text stays in its cell, selected, for the doctor to type over.
                room.type("doli")
                room.key("Tab")
                room.type("1 CP LE SOIR")
                room.key("Return")
                wait_until(lambda: ["DOLIPRANE 1000 MG", "1 CP LE SOIR"]
                           in room.table_rows(grid), 3, "the line completed to DOLIPRANE")
            with run.step("AMOXICILLINE, a substance, drops down the medicines made of it"):
                room.press("Ajouter", within=editor)
                wait_until(lambda: ["", ""] in room.table_rows(grid), 3, "a new line")
                room.type("AMOXICILLINE")
                room.key("Tab")
                room.no_message()
                # The first of them by name is highlighted; Down goes to the next one.
                room.key("Down", "Return", "Tab")
                room.type("1 CP MATIN ET SOIR")
                room.key("Return")
                wait_until(lambda: ["CLAMOXYL 1 G", "1 CP MATIN ET SOIR"]
                           in room.table_rows(grid), 3,
                           f"the line of CLAMOXYL 1 G: {room.table_rows(grid)}")
            with run.step("Fermer stores exactly the medicines chosen"):
                room.press("Fermer", within=editor)
                wait_until(lambda: not is_showing(editor), 5, "the prescription editor closed")
                room.no_message()
                self.assertEqual(consulting.prescription_lines(db, consultation),
                                 [{"NOM_MEDICAMENT": "CLAMOXYL 1 G",
                                   "POSOLOGIE": "1 CP MATIN ET SOIR"},
                                  {"NOM_MEDICAMENT": "DOLIPRANE 1000 MG",
                                   "POSOLOGIE": "1 CP LE SOIR"}])
                # Written by the doctor DOCTEUR logs in as, whose name heads the printout.
                self.assertEqual(db.value(
                    "select m.NOM_UTILISATEUR from TB_ORDONNANCE o join TB_MEDECIN m on "
                    "m.CODE_MEDECIN = o.CODE_MEDECIN where o.CODE_CONSULTATION = :c",
                    c=consultation), "DOCTEUR")

            # The last: a 39-character name and a 48-character dosage, more than a line of
            # the 150 mm page holds.
            typed = [("AUG", "AUGMENTIN 1 G/125 MG", "1 SACHET MATIN ET SOIR"),
                     ("DOLI", "DOLIPRANE 1000 MG", "1 CP 3 FOIS PAR JOUR"),
                     ("CIF", "CIFLOX 500 MG", "1 CP MATIN ET SOIR"),
                     ("CLAMOXYL 2", "CLAMOXYL 250 MG/5 ML SUSPENSION BUVABLE",
                      "1 CUILLERE-MESURE MATIN ET SOIR PENDANT 10 JOURS")]
            with run.step("lines typed one after the other keep their order on screen"):
                room.press("Supprimer", within=room.find("Traitement prescrict", "panel", window))
                room.answer("OK")
                wait_until(lambda: not consulting.prescription_lines(db, consultation), 5,
                           "the first prescription deleted")
                room.press("Ajouter", within=room.find("Traitement prescrict", "panel", window))
                editor = room.window(consulting.PRESCRIPTION)
                grid = room.find(None, "table", editor,
                                 match=lambda t: "POSOLOGIE" in room.headers(t))
                for start, name, dosage in typed:
                    # "Ajouter" while the line before is still being typed: it is stored first.
                    room.press("Ajouter", within=editor)
                    consulting.pick_medicine(room, start, dosage)
                wanted = [[name, dosage] for _, name, dosage in typed]
                wait_until(lambda: room.table_rows(grid) == wanted, 3,
                           f"the lines in the order typed: {room.table_rows(grid)}")
                room.press("Fermer", within=editor)
                wait_until(lambda: not is_showing(editor), 5, "the prescription editor closed")
            with run.step("and on paper, every word of every line inside the page"):
                path = os.path.join(run.dir, "ordre.pdf")
                _, text = consulting.print_prescription_pdf(room, consultation, path)
                self.assertEqual(consulting.words_off_the_page(path), [])
                printed = sorted((text.index(name), name) for _, name, _ in typed)
                self.assertEqual([name for _, name in printed], [name for _, name, _ in typed])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
