"""Years of a busy practice on the server: the payments page lists thousands of bills plain,
read screen by screen, under the totals of them all; the unpaid alone are few enough to be
grouped by patient again, under their own totals."""

import re
import subprocess
import sys
import unittest

import billing
import frontdesk
from practice import ADMIN, Failure, Run, is_showing, role, wait_until

LISTED = ("from TB_SUIVI_REG s join TB_PATIENT p on p.CODE_PATIENT = s.CODE_PATIENT "
          "join TB_CONSULTATION c on c.CODE_CONSULTATION = s.CODE_CONSULTATION")


def sums(db, where=""):
    row = db.rows(f"select sum(cast(s.TOTAL as numeric(18, 4))) T, "
                  f"sum(cast(s.VERSEMENT as numeric(18, 4))) V, "
                  f"sum(cast(s.SOLDE as numeric(18, 4))) S {LISTED} {where}")[0]
    return [billing.amount(row[k]) for k in ("T", "V", "S")]


def shown_grid(station):
    """The payments grid a person sees: the plain table or the tree of groups."""
    window = frontdesk.main_window(station)
    refresh = station.find("Rafraichir les données", "push button", window)
    return station.find(None, {"tree", "table"}, refresh.parent.parent,
                        match=lambda g: "VERSEMENT (DA)" in station.headers(g))


def footer(station, grid):
    """The strip of figures under the amount columns."""
    for strip in grid.parent:
        if strip is None or role(strip) != "filler" or not is_showing(strip):
            continue
        figures = [label.name for label in station.all("label", strip)]
        if figures and all(re.fullmatch(r"-?[0-9.]+", f) for f in figures):
            return [billing.amount(f) for f in figures]
    return None


class Years(unittest.TestCase):
    def test_thousands_of_bills_plain_and_the_unpaid_grouped(self):
        with Run("years") as run:
            db = run.db
            with run.step("three years of a practice of 1,500 patients are written on the server"):
                made = subprocess.run([ADMIN, "generate", db.dsn, "--patients", "1500",
                                       "--years", "3"], env=db.env, capture_output=True,
                                      text=True)
                self.assertEqual(made.returncode, 0, made.stdout + made.stderr)
                bills = int(db.value(f"select count(*) {LISTED}"))
                unpaid = int(db.value(f"select count(*) {LISTED} where s.SOLDE < 0"))
                self.assertGreater(bills, 5000)
                self.assertLess(unpaid, 5000)
            desk = run.workstation("accueil").start()
            with run.step("the secretary opens the payments page: every bill, plain, under "
                          "their totals"):
                frontdesk.login(desk, "SECRETAIRE")
                desk.press(billing.PAYMENTS, ("page tab",), frontdesk.main_window(desk))
                grid = shown_grid(desk)
                self.assertEqual(role(grid), "table")
                # Each bill names its patient in full, and the page says why it is not grouped.
                self.assertIn("NOM", desk.headers(grid))
                desk.find(None, "label", grid.parent,
                          match=lambda l: re.match(r"Plus de 5\s?000 factures listées", l.name))
                expected = sums(db)
                wait_until(lambda: footer(desk, grid) == expected, 10,
                           f"the footer sums {expected}, not {footer(desk, grid)}")
                desk.no_message()
            with run.step("she ticks the unpaid: grouped by patient, under their totals"):
                desk.press("Impayés seulement")
                grid = wait_until(lambda: (lambda g: g if role(g) == "tree" else None)(
                    shown_grid(desk)), 10, "the unpaid grouped by patient")
                expected = sums(db, "where s.SOLDE < 0")
                wait_until(lambda: footer(desk, grid) == expected, 10,
                           f"the footer sums {expected}, not {footer(desk, grid)}")
                groups = [r for r in desk.table_rows(grid)
                          if any(cell.startswith("NOM : ") for cell in r)]
                if not groups:
                    raise Failure("no patient's group among the unpaid")
                desk.no_message()


if __name__ == "__main__":
    sys.exit(not unittest.main(verbosity=2, exit=False).result.wasSuccessful())
