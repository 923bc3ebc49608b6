"""The front desk's and everybody's common steps: logging in, the patient file, the waiting room."""

import datetime
import time

from practice import PASSWORDS, Failure, wait_until, text_of, states

import pyatspi

MAIN_TITLE = "GESTION D'UN CABINET MEDICAL"


def login(station, user, password=None):
    """Chooses the user, types the password, OK: the main window shows. The field may hold a
    remembered password: it is emptied first, as a person would."""
    dialog = station.window("Identification", timeout=20)
    combo = station.find(roles="combo box", within=dialog)
    if combo.name != user:
        station.focus(combo)
        # A closed list takes the first letters typed as a search, as on any desktop.
        station.type(user)
        wait_until(lambda: combo.name == user, 5, f"{user} chosen in the login list")
    station.fill("Mot de passe", PASSWORDS[user] if password is None else password,
                 ("password text",), dialog)
    station.key("Return")
    return station.window(MAIN_TITLE, timeout=20)


def login_at_once(station):
    """A user who knows his password types it as soon as the login shows, before the list of
    users has been read: the first user of the list (ADMINISTRATEUR), Enter."""
    station.window("Identification", timeout=20)
    station.type(PASSWORDS["ADMINISTRATEUR"])
    station.key("Return")
    return station.window(MAIN_TITLE, timeout=20)


def main_window(station):
    return station.window(MAIN_TITLE)


def patient_file_field(station, label):
    return station.find(label, {"text", "spin button"}, main_window(station))


def create_patient(station, fields):
    """Ajouter, the identity typed field by field, Enregistrer. fields: label -> text."""
    window = main_window(station)
    station.press("Ajouter", within=window)
    name = station.find("NOM PATIENT", "text", window)
    wait_until(lambda: states(name).contains(pyatspi.STATE_EDITABLE), 5, "the file open for typing")
    for label, text in fields.items():
        station.fill(label, text, within=window)
    station.press("Enregistrer", within=window)
    station.no_message()
    code = station.find("CODE PATIENT", "text", window)
    return wait_until(lambda: text_of(code) if "/" in text_of(code) else None, 5, "the new code")


def book_for_today(station):
    """The patient list's "Prendre RDV": the current patient enters today's waiting room."""
    window = main_window(station)
    station.press("LISTE DES PATIENTS", ("page tab",), window)
    station.press("Prendre RDV", within=window)
    return waiting_room_table(station)


def waiting_room_table(station):
    window = main_window(station)
    return station.find(None, "table", window,
                        match=lambda t: "Examiné ?" in station.headers(t))


def waiting_rows(station):
    table = waiting_room_table(station)
    headers = station.headers(table)
    return [dict(zip(headers, row)) for row in station.table_rows(table)]


def today():
    return datetime.date.today()


def short_date(day):
    return day.strftime("%d/%m/%Y")


def current_row(station, table):
    """The grid's current row, as a person sees it highlighted: its index, or None."""
    t = table.queryTable()

    def marked(r, c):
        cell = t.getAccessibleAt(r, c)
        return cell is not None and (states(cell).contains(pyatspi.STATE_FOCUSED)
                                     or states(cell).contains(pyatspi.STATE_SELECTED))
    # Rows are highlighted whole: the first column tells, cell by cell only when it does not.
    for columns in (range(min(1, t.nColumns)), range(t.nColumns)):
        for r in range(t.nRows):
            if any(marked(r, c) for c in columns):
                return r
    return None


def row_cells(table, r):
    t = table.queryTable()
    return [(t.getAccessibleAt(r, c).name if t.getAccessibleAt(r, c) else "")
            for c in range(t.nColumns)]


def go_to_row(station, table, wanted, limit=200):
    """Moves the grid's current row with the arrow keys until wanted(row cells) holds."""
    station.focus(table)
    headers = station.headers(table)
    for _ in range(2):
        for _ in range(limit):
            r = current_row(station, table)
            if r is not None and wanted(dict(zip(headers, row_cells(table, r)))):
                return r
            before = r
            station.key("Down")
            if current_row(station, table) == before:
                break
        station.key("ctrl+Home")
    raise Failure("no grid row as wanted")


def name_next_patient(station, last_name, first_name):
    """The waiting room's "Prochain patient ...": the entry of that patient goes to the doctor."""
    table = waiting_room_table(station)
    go_to_row(station, table, lambda row: row["NOM"] == last_name and row["PRENOM"] == first_name)
    station.press("Prochain patient ...", within=main_window(station))
    return station.answer("OK", expect=f"[{last_name} {first_name}] est le prochain patient")
