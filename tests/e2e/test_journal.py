"""The day's takings: every payment the doctor stores is a row of the payments journal, and the
front desk's "Journal de caisse" of the day prints what the journal holds, to the centime."""

import os
import re
import sys
import unittest
from decimal import Decimal

import billing
import frontdesk
import pyatspi

from practice import Run, is_showing, states, wait_until

UNBILLED = ("select first 1 p.CODE_PATIENT, p.NOM_PATIENT, p.PRENOM_PATIENT from TB_PATIENT p "
            "where (select count(*) from TB_CONSULTATION c where c.CODE_PATIENT = p.CODE_PATIENT) = 1 "
            "and not exists (select 1 from TB_SUIVI_REG s where s.CODE_PATIENT = p.CODE_PATIENT) "
            "order by p.CODE_PATIENT_INT")
TODAY = ("v.DATE_VERSEMENT >= current_date and "
         "v.DATE_VERSEMENT < dateadd(1 day to current_date)")
MODES = {"ESPECES": "Espèces", "CHEQUE": "Chèque", "CARTE": "Carte", "VIREMENT": "Virement",
         None: "Report"}
# An amount as the printout writes it: "1 500,25 DA" (the blanks unbreakable).
PRINTED = r"(-?\d{1,3}(?: \d{3})*,\d{2,4}) DA"


def printed(text):
    return Decimal(text.replace(" ", "").replace(",", "."))


def day_sums(db, column):
    """The database's sums of today's journal rows, by mode or by user."""
    rows = db.rows(f"select {column} K, sum(v.MONTANT) S from TB_VERSEMENT v where {TODAY} "
                   f"group by 1")
    return {row["K"]: Decimal(row["S"]) for row in rows}


def pay(station, consultation, typed, mode):
    """Reopens the bill, chooses the mode, types the new payment over the old one, "Valider"
    then "Fermer". Returns the stored payment."""
    db = station.run.db
    window, _ = billing.open_billing(station)
    combo = station.find("Espèces", "combo box", window)
    station.focus(station.find(billing.PAID, "text", window))
    station.key("ctrl+a")
    station.type(typed)
    # The mode comes after the payment as Tab goes; Tab from the top would end in the lines grid.
    for _ in range(3):
        if states(combo).contains(pyatspi.STATE_FOCUSED):
            break
        station.key("Tab")
    station.type(mode[:2])
    wait_until(lambda: combo.name == mode, 5, f"the mode {mode} chosen")
    wanted = Decimal(typed.replace(",", "."))
    station.press("Valider", within=window)
    wait_until(lambda: billing.amount(db.value(
        "select VERSEMENT from TB_SUIVI_REG where CODE_SUIVI_REG = :s",
        s=consultation["CODE_SUIVI_REG"])) == wanted, 5, f"the payment {wanted} stored")
    station.no_message()
    station.press("Fermer", within=window)
    wait_until(lambda: not is_showing(window), 5, "the billing window closed")
    return wanted


def export_journal(station, path):
    """The payments page's "Journal de caisse", the day as offered, "Aperçu", then the
    preview's "Exporter en PDF" to path. Returns the PDF's text, blanks made plain."""
    window = frontdesk.main_window(station)
    station.press(billing.PAYMENTS, ("page tab",), window)
    station.press("Journal de caisse", within=window)
    journal = station.window("Journal de caisse")
    station.run.unnamed.update(station.unnamed_controls(journal))
    station.press("Aperçu", within=journal)
    text = station.export_pdf(path)
    station.press("Fermer", within=journal)
    wait_until(lambda: not is_showing(journal), 5, "the journal window closed")
    return text


class Journal(unittest.TestCase):
    def test_the_days_journal_is_what_was_paid_that_day(self):
        with Run("journal") as run:
            db = run.db
            patient = db.rows(UNBILLED)[0]
            before = Decimal(db.value(f"select coalesce(sum(v.MONTANT), 0) from TB_VERSEMENT v "
                                      f"where {TODAY}"))
            doctor = run.workstation("cabinet").start()
            with run.step("the doctor bills a consultation: 1000 DA in cash"):
                frontdesk.login(doctor, "DOCTEUR")
                billing._open_consultation(doctor, patient["NOM_PATIENT"], patient["PRENOM_PATIENT"])
                _, consultation = billing.open_billing(doctor)
                billing.bill(doctor, consultation, [("AUSCULTATION", 1500)], 1000)

            with run.step("the rest, 500,25 DA, by cheque: the payment becomes 1500,25"):
                paid = pay(doctor, consultation, "1500,25", "Chèque")
                rows = db.rows("select MONTANT, MODE_PAIEMENT, UTILISATEUR, REPORT from "
                               "TB_VERSEMENT where CODE_SUIVI_REG = :s order by CODE_VERSEMENT",
                               s=consultation["CODE_SUIVI_REG"])
                self.assertEqual([(Decimal(r["MONTANT"]), r["MODE_PAIEMENT"], r["UTILISATEUR"],
                                   r["REPORT"]) for r in rows],
                                 [(Decimal("1000"), "ESPECES", "DOCTEUR", "0"),
                                  (Decimal("500.25"), "CHEQUE", "DOCTEUR", "0")])
                self.assertEqual(sum(Decimal(r["MONTANT"]) for r in rows), paid)
                total = Decimal(db.value(f"select sum(v.MONTANT) from TB_VERSEMENT v where {TODAY}"))
                # In the database: today's journal grew by exactly what was paid today.
                self.assertEqual(total - before, paid)

            desk = run.workstation("accueil").start()
            path = os.path.join(run.dir, "journal-de-caisse.pdf")
            with run.step("the secretary prints the day's cash journal to PDF"):
                frontdesk.login(desk, "SECRETAIRE")
                text = export_journal(desk, path)

            with run.step("on paper: every row of the day, their total, by mode and by user"):
                self.assertIn("JOURNAL DE CAISSE", text)
                self.assertIn("Journée du " + frontdesk.short_date(frontdesk.today()), text)
                lines = [re.search(PRINTED + r"\s*$", line) for line in text.splitlines()
                         if re.match(r"\s*\d\d/\d\d/\d{4}\s", line)]
                self.assertTrue(all(lines), text)
                count = int(db.value(f"select count(*) from TB_VERSEMENT v where {TODAY}"))
                self.assertEqual(len(lines), count, text)
                self.assertEqual(sum(printed(m.group(1)) for m in lines), total, text)
                shown = re.search(r"Total encaissé : " + PRINTED, text)
                self.assertTrue(shown, text)
                self.assertEqual(printed(shown.group(1)), total)
                self.assertIn(f"{count} versement(s)", text)
                for column, names in (("v.MODE_PAIEMENT", MODES), ("v.UTILISATEUR", None)):
                    for key, amount in day_sums(db, column).items():
                        label = names[key] if names else key or "Report"
                        found = re.search(rf"^\s*{re.escape(label)}\s+{PRINTED}\s*$", text,
                                          re.MULTILINE)
                        self.assertTrue(found, f"{label} {amount} not on paper:\n{text}")
                        self.assertEqual(printed(found.group(1)), amount)
                self.assertRegex(text, r"Chèque\s+.*500,25 DA")

            if run.unnamed:
                print("controls without an accessible name:\n  " + "\n  ".join(sorted(run.unnamed)))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
