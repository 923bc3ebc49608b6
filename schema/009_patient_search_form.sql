-- Version 9: the patient search ignores accents and letter case. A secretary types "ele",
-- "ELE" or "élé" and expects ÉLÉONORE and ELEONORE alike.
--
-- A collation that ignores accents would compare them equal too, but each statement would
-- have to name it and the index to match; a stored search form keeps the search a plain
-- STARTING WITH on an ordinary index. The name itself stays as it was typed.
--
-- NOM_RECHERCHE: the last name in capitals with its accents folded (Œ and Æ become two
-- letters, hence the width). The application folds the typed text the same way
-- (PatientQueries::searchForm): both sides must change together.
-- INITIALE_NOM: its first letter, so that the letter list reads its first screen through
-- (INITIALE_NOM, CODE_PATIENT_INT) in the list's order instead of gathering every name under
-- a frequent letter first.

ALTER TABLE TB_PATIENT ADD NOM_RECHERCHE VARCHAR(60);
ALTER TABLE TB_PATIENT ADD INITIALE_NOM VARCHAR(1);

SET TERM ^ ;

-- Every write recomputes both, whatever the client sent: a stale value read with the row and
-- written back cannot survive.
CREATE TRIGGER TB_PATIENT_RECHERCHE FOR TB_PATIENT ACTIVE BEFORE INSERT OR UPDATE POSITION 1 AS
DECLARE VARIABLE F VARCHAR(60);
BEGIN
    F = UPPER(NEW.NOM_PATIENT);
    F = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(F, 'À', 'A'), 'Â', 'A'), 'Ä', 'A'),
                'Á', 'A'), 'Ã', 'A'), 'Å', 'A');
    F = REPLACE(F, 'Æ', 'AE');
    F = REPLACE(F, 'Ç', 'C');
    F = REPLACE(REPLACE(REPLACE(REPLACE(F, 'É', 'E'), 'È', 'E'), 'Ê', 'E'), 'Ë', 'E');
    F = REPLACE(REPLACE(REPLACE(REPLACE(F, 'Î', 'I'), 'Ï', 'I'), 'Í', 'I'), 'Ì', 'I');
    F = REPLACE(F, 'Ñ', 'N');
    F = REPLACE(REPLACE(REPLACE(REPLACE(REPLACE(F, 'Ô', 'O'), 'Ö', 'O'), 'Ó', 'O'), 'Ò', 'O'),
                'Õ', 'O');
    F = REPLACE(F, 'Œ', 'OE');
    F = REPLACE(REPLACE(REPLACE(REPLACE(F, 'Ù', 'U'), 'Û', 'U'), 'Ü', 'U'), 'Ú', 'U');
    F = REPLACE(REPLACE(F, 'Ÿ', 'Y'), 'Ý', 'Y');
    NEW.NOM_RECHERCHE = F;
    NEW.INITIALE_NOM = LEFT(F, 1);
END^

SET TERM ; ^

-- The patients registered so far: the trigger fills them. The indexes come after, built once
-- over the filled values rather than kept up row by row.
UPDATE TB_PATIENT SET NOM_RECHERCHE = NULL;

CREATE INDEX IDX_PATIENT_NOM_RECHERCHE ON TB_PATIENT (NOM_RECHERCHE);
CREATE INDEX IDX_PATIENT_INITIALE ON TB_PATIENT (INITIALE_NOM, CODE_PATIENT_INT);
-- The list reads its last screens backwards.
CREATE DESCENDING INDEX IDX_PATIENT_INITIALE_DESC ON TB_PATIENT (INITIALE_NOM, CODE_PATIENT_INT);

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (9);
