"""The front desk's payments page, grouped by last name, while another workstation takes a
payment: the bill highlighted is the bill Enter opens, before and after the list is re-read."""

import sys
import unittest
from decimal import Decimal

import pyatspi

import billing
import frontdesk
from practice import Failure, Run, is_showing, states, wait_until

AMOUNTS = ("TOTAL (DA)", "VERSEMENT (DA)", "SOLDE (DA)")
BILLS = ("select p.CODE_PATIENT, p.NOM_PATIENT, p.PRENOM_PATIENT, c.DATE_CONSULTATION, "
         "s.CODE_SUIVI_REG, s.TOTAL, s.VERSEMENT, s.SOLDE from TB_SUIVI_REG s "
         "join TB_PATIENT p on p.CODE_PATIENT = s.CODE_PATIENT "
         "join TB_CONSULTATION c on c.CODE_CONSULTATION = s.CODE_CONSULTATION")


def payments_grid(station):
    """The page made current (it loads then) and its grid."""
    window = frontdesk.main_window(station)
    station.press(billing.PAYMENTS, ("page tab",), window)
    refresh = station.find("Rafraichir les données", "push button", window)
    return station.find(None, {"tree", "table"}, refresh.parent.parent,
                        match=lambda t: "VERSEMENT (DA)" in station.headers(t))


def listed(station, grid):
    """The rows as shown, header -> cell; a group header's first cell is "NOM : <name>"."""
    headers = station.headers(grid)
    return [dict(zip(headers, cells)) for cells in station.table_rows(grid)]


def is_bill(row):
    return not row["PRENOM"].startswith("NOM : ")


def highlighted(station, grid):
    """The indexes of the rows a person sees highlighted."""
    t = grid.queryTable()
    shown = set()
    for r in range(t.nRows):
        for c in range(t.nColumns):
            cell = t.getAccessibleAt(r, c)
            if cell is not None and states(cell).contains(pyatspi.STATE_SELECTED):
                shown.add(r)
    return sorted(shown)


def same_bill(row, bill):
    return (is_bill(row) and row["CODE_PATIENT"] == bill["CODE_PATIENT"]
            and row["DATE CONSULTATION"] == billing.shown_date(bill["DATE_CONSULTATION"])
            and all(billing.amount(row[h]) == billing.amount(bill[c])
                    for h, c in zip(AMOUNTS, ("TOTAL", "VERSEMENT", "SOLDE"))))


def bill_of(db, row):
    """The stored bill a listed row shows; it must be the only one that fits."""
    found = [b for b in db.rows(BILLS) if same_bill(row, b)]
    if len(found) != 1:
        raise Failure(f"{len(found)} stored bills look like the row {row}")
    return found[0]


def select_bill(station, grid, bill):
    """The arrow keys to the bill's row; then that row, and it alone, is highlighted."""
    frontdesk.go_to_row(station, grid, lambda row: same_bill(row, bill))
    rows = listed(station, grid)
    shown = highlighted(station, grid)
    if [rows[r] for r in shown if same_bill(rows[r], bill)] != [rows[r] for r in shown]:
        raise Failure(f"highlighted: {[rows[r] for r in shown]}, the bill wanted: {bill}")


def opened_bill(station):
    """Enter on the list: the billing window's three boxes, and its history's row count."""
    station.key("Return")
    window = station.window(billing.BILLING)
    station.no_message()
    figures = billing.boxes(station, window)
    # The history, on its tab, lists the bills of the patient whose bill is open.
    station.press("Historique des payments", ("page tab",), window)
    history = station.find(None, "table", window,
                           match=lambda t: "CODE_CONSULTATION" in station.headers(t))
    patients = {row[station.headers(history).index("CODE_PATIENT")]
                for row in station.table_rows(history)}
    return window, [billing.amount(figures[k]) for k in (billing.TOTAL, billing.PAID,
                                                          billing.BALANCE)], \
        (patients, len(station.table_rows(history)))


def expect_opened(test, station, db, bill):
    window, figures, history = opened_bill(station)
    test.assertEqual(figures, [billing.amount(bill[k]) for k in ("TOTAL", "VERSEMENT", "SOLDE")])
    owned = db.value("select count(*) from TB_SUIVI_REG where CODE_PATIENT = :p",
                     p=bill["CODE_PATIENT"])
    test.assertEqual(history, ({bill["CODE_PATIENT"]}, int(owned)),
                     "the history lists the bills of the highlighted patient")
    return window


def close(station, window):
    station.key("alt+F4")
    wait_until(lambda: not is_showing(window), 5, "the billing window closed")


class Payments(unittest.TestCase):
    def test_the_highlighted_bill_is_the_one_opened(self):
        with Run("payments") as run:
            db = run.db
            desk = run.workstation("accueil").start()
            room = run.workstation("cabinet").start()
            with run.step("the secretary and the doctor open the payments page"):
                frontdesk.login(desk, "SECRETAIRE")
                frontdesk.login(room, "DOCTEUR")
                grid = payments_grid(desk)
                other = payments_grid(room)
                rows = wait_until(lambda: [r for r in listed(desk, grid) if is_bill(r)], 10,
                                  "bills listed at the front desk")
                self.assertEqual(len(rows), int(db.value(
                    "select count(*) from TB_SUIVI_REG s join TB_PATIENT p on p.CODE_PATIENT = "
                    "s.CODE_PATIENT join TB_CONSULTATION c on c.CODE_CONSULTATION = "
                    "s.CODE_CONSULTATION")))

            # Far down the list, of a patient with one bill: his bill cannot be taken for
            # another's; the doctor's is an unpaid bill of someone else.
            counts = {}
            for row in rows:
                counts[row["CODE_PATIENT"]] = counts.get(row["CODE_PATIENT"], 0) + 1
            target = bill_of(db, next(r for r in reversed(rows) if counts[r["CODE_PATIENT"]] == 1))
            paid = next(b for b in map(lambda r: bill_of(db, r), rows)
                        if b["CODE_PATIENT"] != target["CODE_PATIENT"]
                        and Decimal(b["SOLDE"]) < 0)

            with run.step("she moves to a bill near the bottom: Enter opens that bill"):
                select_bill(desk, grid, target)
                window = expect_opened(self, desk, db, target)
                close(desk, window)

            with run.step("the doctor takes a payment on another bill"):
                select_bill(room, other, paid)
                window, _, _ = opened_bill(room)
                room.press("Détail Facture", ("page tab",), window)
                room.focus(room.find(billing.PAID, "text", window))
                room.key("ctrl+a")
                owed = Decimal(paid["TOTAL"]) - Decimal(paid["VERSEMENT"])
                settled = Decimal(paid["VERSEMENT"]) + owed
                room.type(f"{settled.normalize():f}")
                room.press("Valider", within=window)
                wait_until(lambda: billing.amount(db.value(
                    "select SOLDE from TB_SUIVI_REG where CODE_SUIVI_REG = :s",
                    s=paid["CODE_SUIVI_REG"])) == 0, 5, "the bill settled in the database")
                room.press("Fermer", within=window)
                wait_until(lambda: not is_showing(window), 5, "the billing window closed")

            with run.step("her list is re-read and her highlighted bill stays the one opened"):
                settled_row = dict(paid, VERSEMENT=str(settled), SOLDE="0")
                wait_until(lambda: any(same_bill(r, settled_row) for r in listed(desk, grid)),
                           10, "the payment shown at the front desk")
                rows = listed(desk, grid)
                shown = [rows[r] for r in highlighted(desk, grid)]
                self.assertTrue(shown and all(same_bill(r, target) for r in shown),
                                f"highlighted after the re-read: {shown}")
                close(desk, expect_opened(self, desk, db, target))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
