"""Billing a consultation: the doctor's "Réglement" window and the front desk's payments page.

Each step drives the program as a person does, then reads back what the database stored;
a step that sees something else raises Failure with what it saw.
"""

import datetime
import re
from decimal import Decimal

import pyatspi

import frontdesk
from practice import Failure, is_showing, role, states, text_of, wait_until

CONSULTATION = "Auscultation"
BILLING = "Réglement"
PAYMENTS = "GESTION DES REGLEMENTS"
TOTAL, PAID, BALANCE = "Total facture (DA)", "Versement (DA)", "Solde (DA)"


def expect(condition, what):
    if not condition:
        raise Failure(what)


def amount(text):
    """A figure as the program shows it ("3500", "-2500", "0.00") or as isql prints it."""
    return Decimal(text.strip()) if text is not None and text.strip() else None


def _open_consultation(station, last_name, first_name):
    """The patient list's search narrows to the last name, the arrow keys reach the patient,
    F1 opens his consultation window. The full consulting steps live in consulting.py."""
    window = frontdesk.main_window(station)
    station.press("LISTE DES PATIENTS", ("page tab",), window)
    # The search box has no name of its own: it is the field beside the search mode's button.
    mode = station.find("Nom patient", "push button", window)
    station.focus(station.find(None, "text", mode.parent))
    station.key("ctrl+a")
    station.type(last_name)
    grid = station.find(None, "table", window,
                        match=lambda t: "DATE DE NAISSANCE" in station.headers(t))
    wait_until(lambda: station.table_rows(grid)
               and all(row[0] == last_name for row in station.table_rows(grid)),
               5, f"the patient list narrowed to {last_name}")
    frontdesk.go_to_row(station, grid,
                        lambda row: row["NOM"] == last_name and row["PRENOM"] == first_name)
    station.key("F1")
    return station.window(CONSULTATION)


def open_billing(station):
    """From the open consultation window, "Réglement" opens the billing window on its current
    consultation. Returns (window, consultation), the consultation as TB_CONSULTATION and
    TB_SUIVI_REG hold it once the window has opened."""
    db = station.run.db
    consultation = station.window(CONSULTATION)
    # What the doctor reads of the consultation he bills: the patient and the day.
    pane = station.find(None, "label", consultation,
                        match=lambda l: " consultation(s) pour " in l.name)
    patient = pane.name.split(" consultation(s) pour ", 1)[1]
    day = datetime.datetime.strptime(
        text_of(station.find("Date consultation", "spin button", consultation)), "%d/%m/%Y").date()
    station.press(BILLING, within=consultation)
    window = station.window(BILLING)
    station.no_message()

    rows = db.rows("select c.CODE_CONSULTATION, c.CODE_PATIENT from TB_CONSULTATION c "
                   "join TB_PATIENT p on p.CODE_PATIENT = c.CODE_PATIENT "
                   "where p.NOM_PATIENT || ' ' || p.PRENOM_PATIENT = :name "
                   "and c.DATE_CONSULTATION = :day", name=patient, day=day.isoformat())
    expect(len(rows) == 1, f"{len(rows)} consultations of {patient} on {day}: {rows}")
    billed = rows[0]
    # Opening creates the follow-up record of a consultation that had none.
    records = wait_until(lambda: db.rows(
        "select CODE_SUIVI_REG, CODE_PATIENT, DATE_REGLEMENT from TB_SUIVI_REG "
        "where CODE_CONSULTATION = :c", c=billed["CODE_CONSULTATION"]), 5,
        f"the follow-up record of consultation {billed['CODE_CONSULTATION']}")
    expect(len(records) == 1, f"follow-up records of consultation "
                              f"{billed['CODE_CONSULTATION']}: {records}")
    expect(records[0]["CODE_PATIENT"] == billed["CODE_PATIENT"],
           f"the follow-up record names patient {records[0]['CODE_PATIENT']}")
    billed.update(records[0])
    return window, billed


def boxes(station, window):
    return {name: text_of(station.find(name, "text", window)) for name in (TOTAL, PAID, BALANCE)}


def lines_grid(station, window):
    return station.find(None, "table", window, match=lambda t: "DESIGNATION" in station.headers(t))


def bill(station, consultation, acts, payment):
    """Adds the acts as invoice lines, types the payment, "Valider", "Fermer".
    acts: (designation, amount) pairs; amounts and payment as the doctor types them."""
    db = station.run.db
    window = station.window(BILLING)
    grid = lines_grid(station, window)
    before = len(station.table_rows(grid))
    for designation, price in acts:
        # "Ajouter" stores the line being typed before it appends the next.
        station.press("Ajouter", within=window)
        wait_until(lambda: len(station.table_rows(grid)) == before + 1, 5, "a new invoice line")
        # The new line's designation cell has the focus: typing opens its box, which completes
        # from the articles offered; Tab goes on to the amount, Enter ends the cell.
        station.type(designation)
        station.key("Tab")
        station.type(str(price))
        station.key("Return")
        before += 1
    station.press("Enregistrer", within=window)
    total = sum(Decimal(str(price)) for _, price in acts)
    wait_until(lambda: amount(boxes(station, window)[TOTAL]) == total, 5,
               f"the invoice total {total}")
    shown = [(d, amount(p)) for d, p in station.table_rows(grid)[-len(acts):]]
    expect(shown == [(d, Decimal(str(p))) for d, p in acts], f"invoice lines shown: {shown}")

    type_payment(station, window, str(payment))
    paid = Decimal(str(payment))
    wait_until(lambda: amount(boxes(station, window)[BALANCE]) == paid - total, 5,
               f"the balance {paid - total}")
    expect(amount(boxes(station, window)[PAID]) == paid, f"payment box: {boxes(station, window)}")
    station.press("Valider", within=window)

    def stored():
        rows = db.rows("select TOTAL, VERSEMENT, SOLDE from TB_SUIVI_REG where CODE_SUIVI_REG = :s",
                       s=consultation["CODE_SUIVI_REG"])
        return rows if rows and amount(rows[0]["TOTAL"]) == total else None
    record = wait_until(stored, 5, f"TB_SUIVI_REG.TOTAL = {total}")[0]
    station.no_message()
    expect(amount(record["VERSEMENT"]) == paid, f"stored payment: {record}")
    # The balance is what was paid minus what is due: negative while the patient owes.
    expect(amount(record["SOLDE"]) == paid - total, f"stored balance: {record}")
    lines = db.rows("select DESIGNATION, MONTANT_REGLE from TB_REGLEMENT "
                    "where CODE_SUIVI_REG = :s order by CODE_REGLEMENT", s=consultation["CODE_SUIVI_REG"])
    expect([(l["DESIGNATION"], amount(l["MONTANT_REGLE"])) for l in lines]
           == [(d, Decimal(str(p))) for d, p in acts], f"stored lines: {lines}")
    expect(sum(amount(l["MONTANT_REGLE"]) for l in lines) == total, f"lines {lines} vs {record}")

    station.press("Fermer", within=window)
    wait_until(lambda: not is_showing(window), 5, "the billing window closed")
    station.no_message()
    return record


def payments_page(station, consultation):
    """The front desk's payments page lists the bill under its patient's group, and its
    footer sums equal the database's. Returns the bill's row (header -> cell) and the footer's
    figures."""
    db = station.run.db
    window = frontdesk.main_window(station)
    tab = station.find(PAYMENTS, "page tab", window)
    # The page loads when it becomes current; a page already current is refreshed.
    already = states(tab).contains(pyatspi.STATE_SELECTED)
    station.press(PAYMENTS, ("page tab",), window)
    refresh = station.find("Rafraichir les données", "push button", window)
    if already:
        station.press("Rafraichir les données", within=refresh.parent)
    grid = station.find(None, {"tree", "table"}, refresh.parent.parent,
                        match=lambda t: "VERSEMENT (DA)" in station.headers(t))
    headers = station.headers(grid)
    record = db.rows("select p.NOM_PATIENT, p.PRENOM_PATIENT, c.DATE_CONSULTATION, "
                     "s.DATE_REGLEMENT, s.TOTAL, s.VERSEMENT, s.SOLDE from TB_SUIVI_REG s "
                     "join TB_PATIENT p on p.CODE_PATIENT = s.CODE_PATIENT "
                     "join TB_CONSULTATION c on c.CODE_CONSULTATION = s.CODE_CONSULTATION "
                     "where s.CODE_SUIVI_REG = :s", s=consultation["CODE_SUIVI_REG"])[0]
    group = f"NOM : {record['NOM_PATIENT']}"
    wanted = {"PRENOM": record["PRENOM_PATIENT"],
              "DATE CONSULTATION": shown_date(record["DATE_CONSULTATION"]),
              "DATE REGLEMENT": shown_date(record["DATE_REGLEMENT"])}

    def listed():
        # The rows under the patient's group header, down to the next group.
        rows = [dict(zip(headers, row)) for row in station.table_rows(grid)]
        starts = [i for i, row in enumerate(rows) if row["PRENOM"] == group]
        for row in rows[starts[0] + 1:] if starts else []:
            if row["PRENOM"].startswith("NOM : "):
                break
            if all(row[k] == v for k, v in wanted.items()):
                return row
        return None
    row = wait_until(listed, 10, f"the bill {wanted} listed under '{group}'")
    for header, column in (("TOTAL (DA)", "TOTAL"), ("VERSEMENT (DA)", "VERSEMENT"),
                           ("SOLDE (DA)", "SOLDE")):
        expect(amount(row[header]) == amount(record[column]),
               f"{header} shows {row[header]}, stored {record[column]}")

    sums = db.rows("select sum(s.TOTAL) T, sum(s.VERSEMENT) V, sum(s.SOLDE) S from TB_SUIVI_REG s "
                   "join TB_PATIENT p on p.CODE_PATIENT = s.CODE_PATIENT "
                   "join TB_CONSULTATION c on c.CODE_CONSULTATION = s.CODE_CONSULTATION")[0]
    expected = [amount(sums[k]) for k in ("T", "V", "S")]

    # The footer: the strip of figures beside the grid, one under each amount column.
    def footer():
        for strip in grid.parent:
            if strip is None or role(strip) != "filler" or not is_showing(strip):
                continue
            figures = [label.name for label in station.all("label", strip)]
            if figures and all(re.fullmatch(r"-?[0-9.]+", f) for f in figures):
                return [amount(f) for f in figures]
        return None
    try:
        wait_until(lambda: footer() == expected, 10, f"the footer sums {expected}")
    except Failure as failure:
        raise Failure(f"{failure}; the footer shows {footer()}") from None
    return row, footer()


def shown_date(iso):
    return frontdesk.short_date(datetime.date.fromisoformat(iso))


def type_payment(station, window, typed):
    """The payment box emptied and the figure typed, as in any number field."""
    station.focus(station.find(PAID, "text", window))
    station.key("ctrl+a", "BackSpace")
    station.type(typed)
    wait_until(lambda: boxes(station, window)[PAID] == typed, 5, f"the payment box showing {typed}")


def choose_mode(station, window, mode):
    """"Mode de paiement" comes after the payment box as Tab goes; its first letters choose."""
    combo = station.find(None, "combo box", window, match=lambda c: c.name in (
        "Espèces", "Chèque", "Carte", "Virement"))
    for _ in range(3):
        if states(combo).contains(pyatspi.STATE_FOCUSED):
            break
        station.key("Tab")
    station.type(mode[:2])
    wait_until(lambda: combo.name == mode, 5, f"the mode {mode} chosen")


def stored_payment(db, consultation, paid):
    return wait_until(lambda: amount(db.value(
        "select VERSEMENT from TB_SUIVI_REG where CODE_SUIVI_REG = :s",
        s=consultation["CODE_SUIVI_REG"])) == Decimal(str(paid)), 5, f"the payment {paid} stored")


def receipt_pdf(station, window, path, consultation):
    """"Reçu", then the preview's "Exporter en PDF" to path. Returns the PDF's text with one
    blank between words, after checking that it names the bill's doctor."""
    station.press("Reçu", within=window)
    text = station.export_pdf(path)
    text = " ".join(text.replace("\u00a0", " ").split())
    doctor = station.run.db.rows(
        "select m.NOM_MEDECIN, m.PRENOM_MEDECIN from TB_CONSULTATION c join TB_MEDECIN m on "
        "m.CODE_MEDECIN = coalesce(c.CODE_MEDECIN, (select first 1 o.CODE_MEDECIN from "
        "TB_ORDONNANCE o where o.CODE_CONSULTATION = c.CODE_CONSULTATION order by "
        "o.CODE_ORDONNANCE), (select min(CODE_MEDECIN) from TB_MEDECIN)) "
        "where c.CODE_CONSULTATION = :c", c=consultation["CODE_CONSULTATION"])
    expect(doctor and f"{doctor[0]['NOM_MEDECIN']} {doctor[0]['PRENOM_MEDECIN']}" in text,
           f"the doctor {doctor} on the receipt: {text}")
    return text
