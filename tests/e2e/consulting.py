"""The doctor's steps: finding the patient, the consultation window and what it opens.

Each step drives the program as the doctor does and then reads back what the database stored;
a step that sees something else raises Failure with what it saw.
"""

import datetime
import re
import subprocess
import time

import pyatspi

import frontdesk
from practice import Failure, is_showing, role, states, text_of, wait_until

CONSULTATION = "Auscultation"
PRESCRIPTION = "Etablissement Ordonnance"
PREVIEW = "Aperçu avant impression"
APPOINTMENT = "Rendez-vous"
ANALYSES = "Analyses"
NEXT_PATIENT = "Prochain patient à examiner"
# The printout's page: 150 x 210 mm, in PostScript points.
PRESCRIPTION_PAGE_PT = (150 / 25.4 * 72, 210 / 25.4 * 72)


def expect(condition, what):
    if not condition:
        raise Failure(what)


def click_by_keyboard(station, name, window):
    """A split button offers only its menu and the focus on the accessibility bus: its main
    part is clicked as from the keyboard, the focus on it and Space."""
    button = station.find(name, "push button", window)
    station.focus(button)
    station.key("space")


def open_menu(station, name, window):
    """Drops the menu of a split button, as its arrow does."""
    button = station.find(name, "push button", window)
    action = button.queryAction()
    names = [action.getName(i) for i in range(action.nActions)]
    station.run.do_action(button, names.index("ShowMenu"))


def focused_text(station, timeout=3, what="a text field with the focus", empty=False):
    def probe():
        node = station.focused()
        if node is None or role(node) != "text" or (empty and text_of(node)):
            return None
        return node
    return wait_until(probe, timeout, what)


def note_unnamed(station, window):
    """Keeps, for the run's report, the controls of an open window that have no name."""
    station.run.unnamed.update(station.unnamed_controls(window))


def labels(station, window):
    return [node.name for node in station.all("label", window)]


# -- the patient list ----------------------------------------------------------------------

def patient_grid(station):
    window = frontdesk.main_window(station)
    return station.find(None, "table", window,
                        match=lambda t: "DATE DE NAISSANCE" in station.headers(t))


def search_box(station):
    # The box has no name of its own: it is the field beside the search mode's button.
    window = frontdesk.main_window(station)
    mode = station.find(None, "push button", window,
                        match=lambda b: b.name in ("Nom patient", "Numéro de sécurité sociale"))
    return station.find(None, "text", mode.parent)


def find_patient(station, name):
    """Types the name into the patient list's search, key by key; the first patient found
    becomes current. Returns his TB_PATIENT row."""
    db = station.run.db
    window = frontdesk.main_window(station)
    station.press("LISTE DES PATIENTS", ("page tab",), window)
    box = search_box(station)
    station.focus(box)
    station.key("ctrl+a", "BackSpace")
    station.type(name)
    expected = db.rows("select CODE_PATIENT, NOM_PATIENT, PRENOM_PATIENT from TB_PATIENT "
                       "where NOM_PATIENT starting with :n order by CODE_PATIENT_INT",
                       n=name.upper())
    expect(expected, f"no patient named {name} in the database")
    codes = [e["CODE_PATIENT"] for e in expected]
    grid = patient_grid(station)
    column = station.headers(grid).index("CODE_PATIENT")
    wait_until(lambda: [row[column] for row in station.table_rows(grid)] == codes, 5,
               f"the list narrowed to the {len(codes)} patient(s) named {name}")
    first = expected[0]
    station.find(f"Fiche patient : {first['NOM_PATIENT']}", "label", window, timeout=5)
    return first


# -- the consultation window ---------------------------------------------------------------

def consultation_window(station):
    return station.window(CONSULTATION)


def consultation_count_label(station, window):
    return wait_until(lambda: next((n for n in labels(station, window)
                                    if " consultation(s) pour " in n), None),
                      5, "the consultation count pane")


def open_consultation(station, patient):
    """F1: the consultation window opens on the current patient, with his consultations."""
    db = station.run.db
    station.key("F1")
    window = consultation_window(station)
    count = int(db.value("select count(*) from TB_CONSULTATION where CODE_PATIENT = :c",
                         c=patient["CODE_PATIENT"]))
    pane = f"{count} consultation(s) pour {patient['NOM_PATIENT']} {patient['PRENOM_PATIENT']}"
    wait_until(lambda: consultation_count_label(station, window) == pane, 5, f"'{pane}'")
    return window


def next_patient_pane(station):
    """The name in the next-patient pane, '' when the pane is empty."""
    window = consultation_window(station)
    for text in labels(station, window):
        if text.startswith(NEXT_PATIENT):
            return re.sub(rf"^{NEXT_PATIENT}\s*(:|-->)\s*", "", text).strip()
    return ""


def new_consultation(station, patient, reasons, clinical, paraclinical):
    """Ajouter consultation, the three texts typed editor after editor, Valider. Returns the
    stored CODE_CONSULTATION."""
    db = station.run.db
    code = patient["CODE_PATIENT"]
    window = consultation_window(station)
    before = {r["CODE_CONSULTATION"] for r in db.rows(
        "select CODE_CONSULTATION from TB_CONSULTATION where CODE_PATIENT = :c", c=code)}
    station.press("Ajouter consultation", within=window)
    # The reasons editor takes the focus; Tab goes on to the next editor, as the doctor does.
    editors = []
    for text in (reasons, clinical, paraclinical):
        if editors:
            station.key("Tab")
        editor = focused_text(station, what="the next empty editor with the focus", empty=True)
        expect(editor not in editors, "Tab left the focus in the same editor")
        editors.append(editor)
        station.type_into(editor, text)
    note_unnamed(station, window)
    station.press("Valider modifications", within=window)
    station.no_message()
    stored = wait_until(lambda: [r for r in db.rows(
        "select CODE_CONSULTATION, DATE_CONSULTATION, MOTIFS_CONSULTATION, "
        "RESULTAS_EXAMEN_CLINIQUE, RESULTAS_EXAMEN_PARACLINIQUE from TB_CONSULTATION "
        "where CODE_PATIENT = :c", c=code) if r["CODE_CONSULTATION"] not in before], 5,
        "the consultation in TB_CONSULTATION")
    expect(len(stored) == 1, f"one consultation stored, found {stored}")
    row = stored[0]
    expect(row == {"CODE_CONSULTATION": row["CODE_CONSULTATION"],
                   "DATE_CONSULTATION": datetime.date.today().isoformat(),
                   "MOTIFS_CONSULTATION": reasons, "RESULTAS_EXAMEN_CLINIQUE": clinical,
                   "RESULTAS_EXAMEN_PARACLINIQUE": paraclinical}, f"stored {row}")
    waiting = db.rows("select EXAMEN from TB_SALLE_ATTENTE where CODE_PATIENT = :c "
                      "and JOUR_VISITE = current_date", c=code)
    expect(all(w["EXAMEN"] == "1" for w in waiting), f"waiting-room entry not examined: {waiting}")
    return row["CODE_CONSULTATION"]


# -- the prescription ----------------------------------------------------------------------

def prescription_lines(db, consultation):
    return db.rows("select l.NOM_MEDICAMENT, l.POSOLOGIE from TB_LISTE_MEDICAMENT l "
                   "join TB_ORDONNANCE o on o.CODE_ORDONNANCE = l.CODE_ORDONNANCE "
                   "where o.CODE_CONSULTATION = :c order by l.NOM_MEDICAMENT", c=consultation)


def pick_medicine(station, typed, dosage):
    """In the new line's medicine cell: opens the catalogue's list, types the first letters
    (the list moves to the first name that begins with them), Enter; Tab, the dosage, Enter."""
    station.key("alt+Down")
    time.sleep(0.2)
    station.type(typed)
    station.key("Return", "Tab")
    station.type(dosage)
    station.key("Return")


def prescribe(station, consultation, medicines):
    """Ajouter in "Traitement prescrict", one line per (typed, catalogue name, dosage),
    Fermer. TB_ORDONNANCE and TB_LISTE_MEDICAMENT must then hold exactly these lines."""
    db = station.run.db
    window = consultation_window(station)
    station.press("Ajouter", within=station.find("Traitement prescrict", "panel", window))
    editor = station.window(PRESCRIPTION)
    grid = station.find(None, "table", editor, match=lambda t: "POSOLOGIE" in station.headers(t))
    note_unnamed(station, editor)
    chosen = []
    for typed, name, dosage in medicines:
        station.press("Ajouter", within=editor)
        wait_until(lambda: ["", ""] in station.table_rows(grid), 3, "a new line opened")
        pick_medicine(station, typed, dosage)
        chosen.append([name, dosage])
        # Where a new line shows is the grid's business: the lines are compared as a set.
        wait_until(lambda: sorted(station.table_rows(grid)) == sorted(chosen), 3,
                   f"the lines {chosen} (grid shows {station.table_rows(grid)})")
    station.press("Fermer", within=editor)
    wait_until(lambda: not is_showing(editor), 5, "the prescription editor closed")
    station.no_message()
    expect(len(db.rows("select CODE_ORDONNANCE from TB_ORDONNANCE where CODE_CONSULTATION = :c",
                       c=consultation)) == 1, "one prescription for the consultation")
    stored = [(r["NOM_MEDICAMENT"], r["POSOLOGIE"]) for r in prescription_lines(db, consultation)]
    expect(stored == sorted((name, dosage) for _, name, dosage in medicines),
           f"TB_LISTE_MEDICAMENT holds {stored}")
    shown = station.find(None, "table", window, match=lambda t: "MEDICAMENT" in station.headers(t))
    wait_until(lambda: sorted(map(tuple, station.table_rows(shown))) == stored, 3,
               "the consultation window listing the prescription")
    return stored


def print_prescription_pdf(station, consultation, path):
    """Imprimer, then the preview's "Exporter en PDF": the path typed into the file dialog.
    The PDF must have the printout's page and the patient's name and every line."""
    db = station.run.db
    window = consultation_window(station)
    click_by_keyboard(station, "Imprimer", station.find("Traitement prescrict", "panel", window))
    note_unnamed(station, station.window(PREVIEW))
    text = station.export_pdf(path)
    info = subprocess.run(["pdfinfo", path], capture_output=True, text=True, check=True).stdout
    size = re.search(r"Page size:\s+([\d.]+) x ([\d.]+) pts", info)
    expect(size and all(abs(float(got) - want) < 1
                        for got, want in zip(size.groups(), PRESCRIPTION_PAGE_PT)),
           f"page size {size and size.group(0)}, expected 150 x 210 mm")
    patient = db.rows("select p.NOM_PATIENT, p.PRENOM_PATIENT from TB_PATIENT p join "
                      "TB_CONSULTATION c on c.CODE_PATIENT = p.CODE_PATIENT "
                      "where c.CODE_CONSULTATION = :c", c=consultation)[0]
    # Which doctor heads the printout is ours to say: the one who wrote the prescription.
    doctor = db.rows("select m.NOM_MEDECIN, m.PRENOM_MEDECIN from TB_MEDECIN m join "
                     "TB_ORDONNANCE o on o.CODE_MEDECIN = m.CODE_MEDECIN "
                     "where o.CODE_CONSULTATION = :c", c=consultation)[0]
    wanted = [f"{patient['NOM_PATIENT']} {patient['PRENOM_PATIENT']}", "ORDONNANCE",
              f"{doctor['NOM_MEDECIN']} {doctor['PRENOM_MEDECIN']}"]
    wanted += [f"{line['NOM_MEDICAMENT']} ----------> {line['POSOLOGIE']}"
               for line in prescription_lines(db, consultation)]
    # A line too long for the page wraps below itself: read as one, whatever its breaks.
    flowing = " ".join(text.split())
    missing = [w for w in wanted if w not in flowing]
    expect(not missing, f"the PDF lacks {missing}; it reads:\n{text}")
    return info, text


def words_off_the_page(path):
    """Words of a PDF whose box leaves its page, as (page, word)."""
    layout = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True,
                            capture_output=True, text=True).stdout
    off, page, width, height = [], 0, 0.0, 0.0
    for line in layout.splitlines():
        found = re.search(r'<page width="([\d.]+)" height="([\d.]+)"', line)
        if found:
            page, width, height = page + 1, float(found.group(1)), float(found.group(2))
            continue
        found = re.search(r'xMin="([\d.-]+)" yMin="([\d.-]+)" xMax="([\d.]+)" '
                          r'yMax="([\d.]+)">(.*)</word>', line)
        if found:
            x0, y0, x1, y1 = (float(found.group(i)) for i in range(1, 5))
            if x0 < 0 or y0 < 0 or x1 > width + 0.5 or y1 > height + 0.5:
                off.append((page, found.group(5)))
    return off


# -- follow-up and analyses ----------------------------------------------------------------

def answer_info(station, expect_text):
    return station.answer("OK", expect=expect_text)


def book_follow_up(station, consultation, days=10, note="CONTROLE"):
    """Gestion des RDV > Ajouter un RDV; the note, the days counter, OK, both messages.
    TB_RDV must then hold one appointment in that many days."""
    db = station.run.db
    window = consultation_window(station)
    open_menu(station, "Gestion des RDV", window)
    station.press("Ajouter un RDV", ("menu item",), window)
    dialog = station.window(APPOINTMENT)
    note_unnamed(station, dialog)
    # Keys go to the window in front: the dialog must have come in front before the first.
    wait_until(lambda: states(dialog).contains(pyatspi.STATE_ACTIVE), 5,
               "the appointment dialog in front")
    # The note has the focus, its text selected: typing replaces it.
    focused_text(station, what="the note with the focus")
    station.type(note)
    counter = station.all("spin button", dialog)[0]  # the days counter comes first
    station.focus(counter)
    station.key("ctrl+a")
    station.type(str(days))
    wait_until(lambda: text_of(counter) == str(days), 3, f"{days} days")
    day = datetime.date.today() + datetime.timedelta(days=days)
    station.press("OK", ("push button",), dialog)
    answer_info(station, f"Votre prochain RDV sera pour le {frontdesk.short_date(day)}")
    answer_info(station, f"RDV pris pour le {frontdesk.short_date(day)} !")
    wait_until(lambda: not is_showing(dialog), 5, "the appointment dialog closed")
    stored = db.rows("select CODE_PATIENT, DATE_RDV, NOTE, CODE_MEDECIN from TB_RDV "
                     "where CODE_CONSULTATION = :c", c=consultation)
    patient = db.value("select CODE_PATIENT from TB_CONSULTATION where CODE_CONSULTATION = :c",
                       c=consultation)
    expect(len(stored) == 1 and stored[0]["CODE_PATIENT"] == patient
           and stored[0]["DATE_RDV"] == day.isoformat() and stored[0]["NOTE"] == note
           and stored[0]["CODE_MEDECIN"] is not None,
           f"TB_RDV holds {stored}, expected {patient} on {day} noted {note}")
    # The window's menu now says the appointment is taken instead of offering another.
    open_menu(station, "Gestion des RDV", window)
    taken = station.find(f"RDV pris pour le {frontdesk.short_date(day)}", "menu item", window)
    expect(not states(taken).contains(pyatspi.STATE_ENABLED), "a second appointment offered")
    station.key("Escape")
    wait_until(lambda: not is_showing(taken), 3, "the menu closed")
    return stored[0]


def order_analysis(station, consultation, designation):
    """Gestion des Analyses > Ajouter des analyses; a new row, its designation, the
    navigator's Enregistrer, OK. TB_ANALYSES must hold it, dated today."""
    db = station.run.db
    window = consultation_window(station)
    before = int(db.value("select count(*) from TB_ANALYSES where CODE_CONSULTATION = :c",
                          c=consultation))
    click_by_keyboard(station, "Gestion des Analyses", window)
    dialog = station.window(ANALYSES)
    grid = station.find(None, "table", dialog, match=lambda t: station.headers(t) == ["Analyse"])
    note_unnamed(station, dialog)
    station.press("Ajouter", within=dialog)
    wait_until(lambda: len(station.table_rows(grid)) == before + 1, 3, "a new analysis row")
    station.type(designation)
    station.key("Return")
    wait_until(lambda: station.table_rows(grid)[-1] == [designation], 3, "the designation typed")
    station.press("Enregistrer", within=dialog)
    count = before + 1
    pane = f" {count} analyse demandée" if count == 1 else f" {count} analyses demandées"
    station.find(pane, "label", dialog, timeout=5)
    station.no_message()
    station.press("OK", ("push button",), dialog)
    wait_until(lambda: not is_showing(dialog), 5, "the analyses window closed")
    stored = db.rows("select DESIGNATION, DATE_ANALYSE from TB_ANALYSES "
                     "where CODE_CONSULTATION = :c order by CODE_ANALYSE", c=consultation)
    expect(len(stored) == count and stored[-1] == {
        "DESIGNATION": designation, "DATE_ANALYSE": datetime.date.today().isoformat()},
        f"TB_ANALYSES holds {stored}")
    return stored[-1]
