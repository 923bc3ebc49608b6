"""The patient's records and the profiles' rights: the doctor's history printout, the
administrator taking a right away, and what the profile then sees."""

import html
import re
import subprocess
from collections import Counter

import pyatspi

import frontdesk
from practice import Failure, states, text_of, wait_until

# The tables each data area of "Gestion des profils" grants, as the served database keeps them.
AREA_TABLES = {
    "PATIENTS": ["TB_PATIENT"],
    "SALLE ATTENTE": ["TB_SALLE_ATTENTE", "TB_TMP_ATTENTE"],
    "CONSULTATIONS": ["TB_CONSULTATION"],
    "ORDONNANCES": ["TB_ORDONNANCE", "TB_LISTE_MEDICAMENT"],
    "RENDEZ-VOUS": ["TB_RDV"],
    "ANALYSES": ["TB_ANALYSES"],
    "REGLEMENTS": ["TB_SUIVI_REG", "TB_REGLEMENT", "TB_FACTURE_REGLEE"],
    "MEDICAMENTS": ["TB_DCI"],
    "MEDECINS": ["TB_MEDECIN"],
    "UTILISATEURS": ["TB_PROFIL", "TB_PROFIL_TABLE", "TB_UTILISATEUR_PROFIL", "TB_TABLES"],
}


def words(text):
    """Text as a person reads it off the page: one blank between words, whatever the layout."""
    return " ".join(text.split())


def current_row(table):
    t = table.queryTable()
    for row in range(t.nRows):
        for column in range(t.nColumns):
            cell = t.getAccessibleAt(row, column)
            if cell is not None and (states(cell).contains(pyatspi.STATE_SELECTED)
                                     or states(cell).contains(pyatspi.STATE_FOCUSED)):
                return row
    return None


def go_to_row(station, table, row):
    """Moves a grid's current row to row with the arrow keys; the grid has the focus."""
    station.focus(table)
    if current_row(table) is None:
        station.key("Down")
    here = wait_until(lambda: current_row(table) is not None and (current_row(table),), 3,
                      "a current row in the grid")[0]
    key = "Down" if row > here else "Up"
    for _ in range(abs(row - here)):
        station.key(key)
    wait_until(lambda: current_row(table) == row, 3, f"row {row} current in the grid")


# -- the patient's history ---------------------------------------------------------------------

def history_pdf(station, path, name):
    """The doctor finds the patient by typing his name in the patient list, opens his file,
    presses F2 and exports the history's preview to PDF at path, typed in the file dialog.
    The PDF's text is checked against the database (check_history); returns the patient's
    code and that text."""
    main = frontdesk.main_window(station)
    station.press("LISTE DES PATIENTS", ("page tab",), main)
    # The list's search box has no name of its own: it sits beside the search button.
    button = station.find("Nom patient", "push button", main)
    search = next(c for c in button.parent if c is not None and c.getRoleName() == "text")
    station.focus(search)
    station.key("ctrl+a", "BackSpace")
    station.type(name)
    station.key("Return")
    code_field = station.find("CODE PATIENT", "text", main)
    db = station.run.db
    code = wait_until(lambda: db.value("select CODE_PATIENT from TB_PATIENT "
                                       "where CODE_PATIENT = :c and NOM_PATIENT starting with :n",
                                       c=text_of(code_field), n=name.upper()),
                      5, f"the file of a patient named {name}")

    station.key("F2")
    text = station.export_pdf(path, layout=False)
    check_history(db, code, text)
    return code, text


def check_history(db, code, text):
    """The PDF's text holds the patient's consultations, prescriptions and analyses as stored."""
    page = words(text)
    patient = db.rows("select NOM_PATIENT, PRENOM_PATIENT from TB_PATIENT where CODE_PATIENT = :c",
                      c=code)[0]
    expected = [f"{patient['NOM_PATIENT']} {patient['PRENOM_PATIENT']}"]
    reasons = [r["MOTIFS_CONSULTATION"] for r in db.rows(
        "select MOTIFS_CONSULTATION from TB_CONSULTATION where CODE_PATIENT = :c "
        "order by CODE_CONSULTATION", c=code)]
    medicines = [r["NOM_MEDICAMENT"] for r in db.rows(
        "select l.NOM_MEDICAMENT from TB_LISTE_MEDICAMENT l "
        "join TB_ORDONNANCE o on o.CODE_ORDONNANCE = l.CODE_ORDONNANCE "
        "join TB_CONSULTATION c on c.CODE_CONSULTATION = o.CODE_CONSULTATION "
        "where c.CODE_PATIENT = :c", c=code)]
    analyses = [r["DESIGNATION"] for r in db.rows(
        "select a.DESIGNATION from TB_ANALYSES a "
        "join TB_CONSULTATION c on c.CODE_CONSULTATION = a.CODE_CONSULTATION "
        "where c.CODE_PATIENT = :c", c=code)]
    if not (reasons and medicines and analyses):
        raise Failure(f"patient {code} lacks consultations, prescriptions or analyses")
    # Each medicine and each analysis as often as it was prescribed or ordered.
    missing = [f"{t} ({n} times)" for t, n in Counter(
        expected + medicines + [f"Désignation : {a}" for a in analyses]).items()
        if page.count(words(t)) < n]
    # The consultations come in the order they were entered, each with its reasons.
    position = 0
    for reason in reasons:
        found = page.find(words(reason), position)
        if found < 0:
            missing.append(f"reasons {reason!r} after position {position}")
        else:
            position = found + 1
    if page.count("CONSULTATION du") != len(reasons):
        missing.append(f"{len(reasons)} consultation headings, found {page.count('CONSULTATION du')}")
    if missing:
        raise Failure(f"the history PDF lacks: {missing}\n--- PDF text ---\n{text}")


def printed_in_margins(path, running, margin=36.0, slack=0.5):
    """Words that the PDF prints outside its pages' printable area (margins in points; the
    history's are 12.7 mm): (page, word, top, bottom) for each. The bottom margin holds the
    running foot only, `running` then "page n / N": a page without it is reported as
    (page, "no foot: <what its bottom margin holds>", 0, 0)."""
    layout = subprocess.run(["pdftotext", "-bbox", path, "-"], check=True,
                            capture_output=True, text=True).stdout
    pages = []  # per page: [(word, top, bottom)] outside the printable area
    height = 0.0
    for line in layout.splitlines():
        found = re.search(r'<page width="[\d.]+" height="([\d.]+)"', line)
        if found:
            pages.append([])
            height = float(found.group(1))
            continue
        found = re.search(r'yMin="([\d.]+)" xMax="[\d.]+" yMax="([\d.]+)">(.*)</word>', line)
        if found:
            top, bottom = float(found.group(1)), float(found.group(2))
            if top < margin - slack or bottom > height - margin + slack:
                pages[-1].append((html.unescape(found.group(3)), round(top, 1), round(bottom, 1),
                                  top > height - margin))
    outside = []
    for number, boxes in enumerate(pages, 1):
        foot = [w for w, _, _, in_foot in boxes if in_foot]
        if words(" ".join(foot)) != words(f"{running} page {number} / {len(pages)}"):
            outside.append((number, f"no foot: {' '.join(foot)!r}", 0, 0))
        outside += [(number, w, top, bottom) for w, top, bottom, in_foot in boxes if not in_foot]
    return outside


# -- the profiles' rights --------------------------------------------------------------------

def role_privileges(db, profile, tables):
    """The served database's grants to the profile's role: table -> set of S, I, U, D."""
    rows = db.rows("select trim(RDB$RELATION_NAME) T, trim(RDB$PRIVILEGE) P from RDB$USER_PRIVILEGES "
                   "where RDB$USER = :r and RDB$USER_TYPE = 13", r=f"PROFIL_{profile}")
    granted = {table: set() for table in tables}
    for row in rows:
        if row["T"] in granted:
            granted[row["T"]].add(row["P"])
    return granted


def take_right_away(station, profile, area, right):
    """ADMINISTRATEUR, on station, takes right ("LIRE" or "ECRIRE") on area away from profile
    in "Gestion des profils"; the flag is stored at once in TB_PROFIL_TABLE and the served
    database takes the matching grants away from the profile's role."""
    if right not in ("LIRE", "ECRIRE"):
        raise ValueError(right)
    main = (frontdesk.main_window(station) if any(frontdesk.MAIN_TITLE in w.name
                                                  for w in station.windows())
            else frontdesk.login(station, "ADMINISTRATEUR"))
    station.press("Administration BD", ("page tab",), main)
    station.press("Gestion des utilisateurs", within=main)
    window = station.window("GESTION DES UTILISATEURS")
    station.press("Gestion des profils", ("page tab",), window)
    # The profile box's name is the profile shown: the navigator walks the profiles.
    first = station.find("Premier", "push button", window)
    if states(first).contains(pyatspi.STATE_ENABLED):
        station.press("Premier", within=window)
    for _ in range(6):
        try:
            station.find(profile, "combo box", window, timeout=0.5)
            break
        except Failure:
            station.press("Suivant", within=window)
    else:
        raise Failure(f"profile {profile} not reached with the navigator")

    grid = station.find(None, "table", window, match=lambda t: "ECRIRE" in station.headers(t))
    areas = [row[0] for row in station.table_rows(grid)]
    if area not in areas:
        raise Failure(f"no area {area} in the rights grid: {areas}")
    go_to_row(station, grid, areas.index(area))
    # The flags are lists of "O" and "N" in the cells: the arrow into the cell gives it the
    # keyboard, and a letter chooses.
    station.key(*["Right"] * (1 if right == "LIRE" else 2))
    station.type("N")

    db = station.run.db
    wait_until(lambda: db.value(
        f"select t.{right} from TB_PROFIL_TABLE t join TB_PROFIL p on p.CODE_PROFIL = t.CODE_PROFIL "
        "join TB_TABLES a on a.CODE_TABLE = t.CODE_TABLE "
        "where p.NOM_PROFIL = :p and a.NOM_TABLE = :a", p=profile, a=area) == "N",
        5, f"{right} of {area} stored as N for {profile}")
    station.no_message()
    # What the server lets the role do on the area's tables follows at once.
    taken = {"S", "I", "U", "D"} if right == "LIRE" else {"I", "U", "D"}
    granted = role_privileges(db, profile, AREA_TABLES[area])
    left = {table: sorted(p & taken) for table, p in granted.items() if p & taken}
    if left:
        raise Failure(f"role PROFIL_{profile} still holds {left} after {right} of {area} was taken")
    station.press("Quitter", within=window)
    wait_until(lambda: not window.getState().contains(pyatspi.STATE_SHOWING), 5,
               "the users window closed")
    return granted


def open_bill(station, consultation):
    """The payments page's row of that consultation, opened with Enter: the billing window."""
    main = frontdesk.main_window(station)
    station.press("GESTION DES REGLEMENTS", ("page tab",), main)
    grid = station.find(None, {"tree", "table"}, main,
                        match=lambda t: "CODE_CONSULTATION" in station.headers(t))
    column = station.headers(grid).index("CODE_CONSULTATION")
    rows = wait_until(lambda: [r for r, cells in enumerate(station.table_rows(grid))
                               if cells[column] == str(consultation)], 5,
                      f"consultation {consultation} in the payments list")
    go_to_row(station, grid, rows[0])
    station.key("Return")
    return station.window("Réglement")


def try_payment(station, window, amount):
    """Types a payment and validates it. Returns the message the program answers with, and
    the details behind its "Détails" button ('' when it has none)."""
    station.fill("Versement (DA)", amount, within=window)
    station.press("Valider", within=window)
    text, box = station.message()
    details = ""
    if [b for b in station.all("push button", box) if b.name == "Détails"]:
        station.press("Détails", within=box)
        # The box opens again with the details under the sentence.
        details = wait_until(lambda: station.message(1)[0].replace(text, "").strip(), 5,
                             "the refusal's details")
        text, box = station.message()
    station.press("OK", within=box)
    wait_until(lambda: not box.getState().contains(pyatspi.STATE_SHOWING), 5, "the box closed")
    return text, details
