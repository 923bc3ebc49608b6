"""The follow-up appointment as the doctor changes it: what was booked is what "Modifier" shows,
and a note too long for its column is said so and kept, never lost with the dialog."""

import datetime
import sys
import unittest

import pyatspi

import consulting
import frontdesk
from practice import Run, is_showing, states, text_of, wait_until

# A patient whose name no other name begins with, so that typing it finds him first.
PATIENT = ("select first 1 p.CODE_PATIENT, p.NOM_PATIENT, p.PRENOM_PATIENT from TB_PATIENT p "
           "where not exists (select 1 from TB_PATIENT q where q.CODE_PATIENT <> p.CODE_PATIENT "
           "and q.NOM_PATIENT starting with p.NOM_PATIENT) order by p.CODE_PATIENT_INT")

# TB_RDV.NOTE holds 99 characters; the doctor writes 119.
LONG_NOTE = ("Revoir avec le bilan sanguin et la radio du thorax, "
             "controle de la tension apres deux semaines de traitement et un ECG.")


class Appointments(unittest.TestCase):
    def test_change_opens_on_what_was_booked(self):
        with Run("appointments") as run:
            db = run.db
            room = run.workstation("cabinet").start()
            patient = db.rows(PATIENT)[0]
            with run.step("the doctor books a follow-up in 10 days"):
                frontdesk.login(room, "DOCTEUR")
                consulting.find_patient(room, patient["NOM_PATIENT"].lower())
                consulting.open_consultation(room, patient)
                consultation = consulting.new_consultation(room, patient, "Toux", "RAS", "RAS")
                booked = consulting.book_follow_up(room, consultation, days=10, note="CONTROLE")
            day = datetime.date.fromisoformat(booked["DATE_RDV"])
            shown = frontdesk.short_date(day)
            window = consulting.consultation_window(room)

            def change():
                consulting.open_menu(room, "Gestion des RDV", window)
                room.press("Modifier", ("menu item",), window)
                dialog = room.window(consulting.APPOINTMENT)
                # Keys go to the window in front: it must have come in front first.
                wait_until(lambda: states(dialog).contains(pyatspi.STATE_ACTIVE), 5,
                           "the appointment dialog in front")
                return dialog

            with run.step("Modifier shows the booked day, chosen as a date, and the note"):
                dialog = change()
                chosen = room.find("date", "radio button", dialog)
                wait_until(lambda: states(chosen).contains(pyatspi.STATE_CHECKED), 3,
                           "'date' chosen")
                note = consulting.focused_text(room, what="the note with the focus")
                self.assertEqual(text_of(note), "CONTROLE")
                picker = room.find("date", "spin button", dialog,
                                   match=lambda n: shown in text_of(n))
                self.assertIn(shown, text_of(picker))
            with run.step("OK at once keeps the appointment as it was"):
                room.press("OK", ("push button",), dialog)
                consulting.answer_info(room, f"Votre prochain RDV sera pour le {shown}")
                consulting.answer_info(room, f"RDV pris pour le {shown} !")
                wait_until(lambda: not is_showing(dialog), 5, "the appointment dialog closed")
                self.assertEqual(
                    db.rows("select DATE_RDV, NOTE from TB_RDV where CODE_CONSULTATION = :c",
                            c=consultation),
                    [{"DATE_RDV": booked["DATE_RDV"], "NOTE": "CONTROLE"}])
            with run.step("a note too long is refused by name and stays in the open dialog"):
                dialog = change()
                note = consulting.focused_text(room, what="the note with the focus")
                room.key("ctrl+a")
                room.type(LONG_NOTE)
                wait_until(lambda: text_of(note) == LONG_NOTE, 10, "the long note typed")
                # Said beside the note and read with it.
                room.find("20 caractères de trop : 99 au plus", "label", dialog, timeout=3)
                self.assertEqual(note.description, "20 caractères de trop : 99 au plus")
                room.press("OK", ("push button",), dialog)
                room.answer("OK", expect="Le champ « Observation » ne peut pas dépasser 99 caractères")
                self.assertTrue(is_showing(dialog))
                self.assertEqual(text_of(note), LONG_NOTE)
                room.no_message()
                self.assertEqual(
                    db.rows("select NOTE from TB_RDV where CODE_CONSULTATION = :c",
                            c=consultation), [{"NOTE": "CONTROLE"}])
            with run.step("shortened where it is, the note is stored"):
                room.focus(note)
                room.key("ctrl+End")
                room.key(*["BackSpace"] * 20)
                wait_until(lambda: text_of(note) == LONG_NOTE[:99], 5, "the note shortened")
                room.press("OK", ("push button",), dialog)
                consulting.answer_info(room, f"Votre prochain RDV sera pour le {shown}")
                consulting.answer_info(room, f"RDV pris pour le {shown} !")
                wait_until(lambda: not is_showing(dialog), 5, "the appointment dialog closed")
                self.assertEqual(
                    db.rows("select NOTE from TB_RDV where CODE_CONSULTATION = :c",
                            c=consultation), [{"NOTE": LONG_NOTE[:99]}])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
