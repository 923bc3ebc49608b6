-- Version 6: a dosage as a doctor writes it ("1 comprimé matin et soir pendant 7 jours, à
-- jeun") fits its line; and a doctor's row names the user who logs in as that doctor, so
-- that his consultations, prescriptions and appointments carry his own name.
-- Widening a VARCHAR keeps every stored row as it is.

ALTER TABLE TB_LISTE_MEDICAMENT ALTER COLUMN POSOLOGIE TYPE VARCHAR(200);

ALTER TABLE TB_MEDECIN ADD NOM_UTILISATEUR VARCHAR(31);
-- One doctor per user; doctors without a user are many (NULLs do not collide).
CREATE UNIQUE INDEX UQ_MEDECIN_UTILISATEUR ON TB_MEDECIN (NOM_UTILISATEUR);

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (6);
