-- Version 8: the access journal. Who created, changed or deleted what in the practice's
-- tables, written by the database's own triggers whatever program made the change, and who
-- read a patient's file, printed it or exported it, written by the program through one
-- procedure. No profile writes, changes or deletes a row of it, the administrator included:
-- the triggers and the procedures alone insert, and only an archive run by the server's
-- administrator takes old rows out, once they are in a proved backup.
--
-- NATURE: CREATION, MODIFICATION, SUPPRESSION, DROITS (profiles, their rights, a user's
-- profile), CONSULTATION (a patient's file, consultation, history or the payments shown),
-- IMPRESSION, EXPORT_PDF, CONNEXION, ECHEC_CONNEXION, ARCHIVAGE.
-- SURVENU is the workstation's time of an event that could only be written later (a failed
-- login, a read while the server was away); DATE_EVENEMENT is always the server's.
-- A change's DETAIL names each changed column with its old and new value, texts cut at 200
-- characters; a password column says that it changed and nothing more.

CREATE GENERATOR GEN_TB_JOURNAL_ID;

CREATE TABLE TB_JOURNAL (
    CODE_JOURNAL   BIGINT NOT NULL,
    DATE_EVENEMENT TIMESTAMP NOT NULL,
    SURVENU        TIMESTAMP,
    UTILISATEUR    VARCHAR(31) NOT NULL,
    PROFIL         VARCHAR(31),
    POSTE          VARCHAR(255),
    CONNEXION      BIGINT,
    NATURE         VARCHAR(16) NOT NULL,
    TABLE_NOM      VARCHAR(31),
    CLE            VARCHAR(100),
    CODE_PATIENT   VARCHAR(9),
    DETAIL         VARCHAR(4000),
    CONSTRAINT PK_TB_JOURNAL PRIMARY KEY (CODE_JOURNAL),
    CONSTRAINT CK_JOURNAL_NATURE CHECK (NATURE IN ('CREATION', 'MODIFICATION', 'SUPPRESSION',
        'DROITS', 'CONSULTATION', 'IMPRESSION', 'EXPORT_PDF', 'CONNEXION', 'ECHEC_CONNEXION',
        'ARCHIVAGE'))
);

-- The window lists the newest first, filtered by a patient, a user or a kind of event, and a
-- period: each filter with the date (and the key, which breaks ties) is one descending
-- index, so a filter, a period and the order read one range of it and stop at a screen.
-- No foreign key to TB_PATIENT: the trail of a deleted patient stays.
CREATE DESCENDING INDEX IX_JOURNAL_DATE ON TB_JOURNAL (DATE_EVENEMENT, CODE_JOURNAL);
CREATE DESCENDING INDEX IX_JOURNAL_PATIENT ON TB_JOURNAL (CODE_PATIENT, DATE_EVENEMENT,
                                                          CODE_JOURNAL);
CREATE DESCENDING INDEX IX_JOURNAL_UTILISATEUR ON TB_JOURNAL (UTILISATEUR, DATE_EVENEMENT,
                                                              CODE_JOURNAL);
CREATE DESCENDING INDEX IX_JOURNAL_NATURE ON TB_JOURNAL (NATURE, DATE_EVENEMENT, CODE_JOURNAL);
-- A user and a kind of event together: read through the user's index alone, a kind he never
-- had would walk all his years of events for an empty screen.
CREATE DESCENDING INDEX IX_JOURNAL_UTILISATEUR_NATURE ON TB_JOURNAL (UTILISATEUR, NATURE,
                                                                     DATE_EVENEMENT, CODE_JOURNAL);

CREATE EXCEPTION E_JOURNAL_PROTEGE
    'Le journal des accès ne se modifie pas : seule la base y écrit';
CREATE EXCEPTION E_JOURNAL_NATURE
    'Seules les lectures, les impressions et les connexions s''inscrivent ainsi au journal';

-- Raised by the journal's own triggers and procedures whoever fires them; Firebird 3 asks
-- the caller for the right to use an exception.
GRANT USAGE ON EXCEPTION E_JOURNAL_PROTEGE TO PUBLIC;
GRANT USAGE ON EXCEPTION E_JOURNAL_NATURE TO PUBLIC;

SET TERM ^ ;

-- The one writer of the journal. On a served database the connected account is the user and
-- his role the profile; on the embedded engine (and a database not yet guarded) the login is
-- shared, and the user is the one the login wrote into this connection's TB_INFO_PC row.
CREATE PROCEDURE P_JOURNAL_ECRIRE (NATURE VARCHAR(16), TABLE_NOM VARCHAR(31),
                                   CLE VARCHAR(100), CODE_PATIENT VARCHAR(9),
                                   DETAIL VARCHAR(4000), SURVENU TIMESTAMP) AS
DECLARE VARIABLE QUI VARCHAR(31);
DECLARE VARIABLE PROFIL VARCHAR(31);
BEGIN
    QUI = CURRENT_USER;
    IF (NOT EXISTS (SELECT 1 FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = CURRENT_USER)) THEN
        SELECT COALESCE(MAX(UTILISATEUR), CURRENT_USER) FROM TB_INFO_PC
        WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')
        INTO :QUI;
    SELECT MAX(P.NOM_PROFIL) FROM TB_UTILISATEURS U JOIN TB_PROFIL P
        ON P.CODE_PROFIL = U.CODE_PROFIL WHERE U.NOM_UTILISATEUR = :QUI
    INTO :PROFIL;
    IF (PROFIL IS NULL AND CURRENT_ROLE <> 'NONE') THEN
        PROFIL = CURRENT_ROLE;
    -- A time to come is no report of the past.
    IF (SURVENU > CURRENT_TIMESTAMP) THEN
        SURVENU = NULL;
    RDB$SET_CONTEXT('USER_TRANSACTION', 'JOURNAL_ECRITURE', '1');
    INSERT INTO TB_JOURNAL (CODE_JOURNAL, DATE_EVENEMENT, SURVENU, UTILISATEUR, PROFIL, POSTE,
                            CONNEXION, NATURE, TABLE_NOM, CLE, CODE_PATIENT, DETAIL)
    VALUES (GEN_ID(GEN_TB_JOURNAL_ID, 1), CURRENT_TIMESTAMP, :SURVENU, :QUI, :PROFIL,
            COALESCE(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_HOST'),
                     RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), 'LOCAL'),
            CURRENT_CONNECTION, :NATURE, :TABLE_NOM, :CLE, :CODE_PATIENT, :DETAIL);
    RDB$SET_CONTEXT('USER_TRANSACTION', 'JOURNAL_ECRITURE', NULL);
END^

-- What the program reports and no trigger can see. Every profile may run it; it writes
-- under the caller's own name, and no change can be passed off through it.
CREATE PROCEDURE P_JOURNAL_LECTURE (NATURE VARCHAR(16), TABLE_NOM VARCHAR(31),
                                    CLE VARCHAR(100), CODE_PATIENT VARCHAR(9),
                                    DETAIL VARCHAR(4000), SURVENU TIMESTAMP) AS
BEGIN
    IF (NATURE NOT IN ('CONSULTATION', 'IMPRESSION', 'EXPORT_PDF', 'CONNEXION',
                       'ECHEC_CONNEXION')) THEN
        EXCEPTION E_JOURNAL_NATURE;
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, :TABLE_NOM, :CLE, :CODE_PATIENT, :DETAIL,
                                       :SURVENU);
END^

-- The roles hold no right on the journal but reading, for the administrator. These
-- triggers stop those who hold every right: the administrator's RDB$ADMIN and the owner.
-- An insert comes from P_JOURNAL_ECRIRE, which marks its transaction; a row never changes;
-- a row goes only in an archive by the owner or the server's administrator, which names the
-- date before which rows may go.
CREATE TRIGGER TB_JOURNAL_BI FOR TB_JOURNAL ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
    IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'JOURNAL_ECRITURE') IS DISTINCT FROM '1') THEN
        EXCEPTION E_JOURNAL_PROTEGE;
END^

CREATE TRIGGER TB_JOURNAL_BU FOR TB_JOURNAL ACTIVE BEFORE UPDATE POSITION 0 AS
BEGIN
    EXCEPTION E_JOURNAL_PROTEGE;
END^

CREATE TRIGGER TB_JOURNAL_BD FOR TB_JOURNAL ACTIVE BEFORE DELETE POSITION 0 AS
DECLARE VARIABLE AVANT TIMESTAMP;
BEGIN
    AVANT = CAST(RDB$GET_CONTEXT('USER_TRANSACTION', 'JOURNAL_ARCHIVE_AVANT') AS TIMESTAMP);
    IF (AVANT IS NULL OR OLD.DATE_EVENEMENT >= AVANT OR
        (CURRENT_USER <> 'SYSDBA' AND
         CURRENT_USER IS DISTINCT FROM (SELECT RDB$OWNER_NAME FROM RDB$RELATIONS
                                        WHERE RDB$RELATION_NAME = 'TB_JOURNAL'))) THEN
        EXCEPTION E_JOURNAL_PROTEGE;
END^

-- One trigger per practice table, after the row is stored (so a refused change leaves no
-- trace). Generated alike: the key, the patient the row belongs to, then every column.
-- TB_INFO_PC (the connections of the moment), TB_TMP_ATTENTE (a scratch list), the
-- schema's version, the backups' register and TB_VERSEMENT (itself a journal, written from
-- a bill's change that is journalled here) are left out.

CREATE TRIGGER TB_PATIENT_TRACE FOR TB_PATIENT ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || NEW.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.NOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PATIENT : ' || NEW.NOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.PRENOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_PATIENT : ' || NEW.PRENOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.SEXE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SEXE : ' || NEW.SEXE;
            ELSE
                COUPE = 1;
        IF (NEW.PROFESSION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PROFESSION : ' || NEW.PROFESSION;
            ELSE
                COUPE = 1;
        IF (NEW.ADRESSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ADRESSE : ' || NEW.ADRESSE;
            ELSE
                COUPE = 1;
        IF (NEW.DATE_NAISSANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_NAISSANCE : ' || CAST(NEW.DATE_NAISSANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.PORTABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PORTABLE : ' || NEW.PORTABLE;
            ELSE
                COUPE = 1;
        IF (NEW.NUM_SECURITE_SOCIAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NUM_SECURITE_SOCIAL : ' || NEW.NUM_SECURITE_SOCIAL;
            ELSE
                COUPE = 1;
        IF (NEW.EMAIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'EMAIL : ' || NEW.EMAIL;
            ELSE
                COUPE = 1;
        IF (NEW.FUMEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'FUMEUR : ' || NEW.FUMEUR;
            ELSE
                COUPE = 1;
        IF (NEW.PATHOLOGIE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PATHOLOGIE : ' || NEW.PATHOLOGIE;
            ELSE
                COUPE = 1;
        IF (NEW.ANTECEDENT_FAMILIAUX IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_FAMILIAUX : ' || NEW.ANTECEDENT_FAMILIAUX;
            ELSE
                COUPE = 1;
        IF (NEW.ANTECEDENT_CHIRURGICAUX IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_CHIRURGICAUX : ' || NEW.ANTECEDENT_CHIRURGICAUX;
            ELSE
                COUPE = 1;
        IF (NEW.ANTECEDENT_MEDICAUX IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_MEDICAUX : ' || NEW.ANTECEDENT_MEDICAUX;
            ELSE
                COUPE = 1;
        IF (NEW.AUTRES_ANTECEDENTS IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'AUTRES_ANTECEDENTS : ' || NEW.AUTRES_ANTECEDENTS;
            ELSE
                COUPE = 1;
        IF (NEW.DATE_ENREGISTREMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ENREGISTREMENT : ' || CAST(NEW.DATE_ENREGISTREMENT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CIVILITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CIVILITE : ' || NEW.CIVILITE;
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PATIENT_INT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT_INT : ' || CAST(NEW.CODE_PATIENT_INT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.ALLERGIE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ALLERGIE : ' || LEFT(NEW.ALLERGIE, 200);
            ELSE
                COUPE = 1;
        P = NEW.CODE_PATIENT;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_PATIENT IS DISTINCT FROM NEW.CODE_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || COALESCE(OLD.CODE_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.CODE_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_PATIENT IS DISTINCT FROM NEW.NOM_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PATIENT : ' || COALESCE(OLD.NOM_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.NOM_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.PRENOM_PATIENT IS DISTINCT FROM NEW.PRENOM_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_PATIENT : ' || COALESCE(OLD.PRENOM_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.PRENOM_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.SEXE IS DISTINCT FROM NEW.SEXE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SEXE : ' || COALESCE(OLD.SEXE, '(vide)') || ' → ' || COALESCE(NEW.SEXE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.PROFESSION IS DISTINCT FROM NEW.PROFESSION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PROFESSION : ' || COALESCE(OLD.PROFESSION, '(vide)') || ' → ' || COALESCE(NEW.PROFESSION, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.ADRESSE IS DISTINCT FROM NEW.ADRESSE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ADRESSE : ' || COALESCE(OLD.ADRESSE, '(vide)') || ' → ' || COALESCE(NEW.ADRESSE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_NAISSANCE IS DISTINCT FROM NEW.DATE_NAISSANCE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_NAISSANCE : ' || COALESCE(CAST(OLD.DATE_NAISSANCE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_NAISSANCE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.PORTABLE IS DISTINCT FROM NEW.PORTABLE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PORTABLE : ' || COALESCE(OLD.PORTABLE, '(vide)') || ' → ' || COALESCE(NEW.PORTABLE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NUM_SECURITE_SOCIAL IS DISTINCT FROM NEW.NUM_SECURITE_SOCIAL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NUM_SECURITE_SOCIAL : ' || COALESCE(OLD.NUM_SECURITE_SOCIAL, '(vide)') || ' → ' || COALESCE(NEW.NUM_SECURITE_SOCIAL, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.EMAIL IS DISTINCT FROM NEW.EMAIL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'EMAIL : ' || COALESCE(OLD.EMAIL, '(vide)') || ' → ' || COALESCE(NEW.EMAIL, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.FUMEUR IS DISTINCT FROM NEW.FUMEUR) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'FUMEUR : ' || COALESCE(OLD.FUMEUR, '(vide)') || ' → ' || COALESCE(NEW.FUMEUR, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.PATHOLOGIE IS DISTINCT FROM NEW.PATHOLOGIE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PATHOLOGIE : ' || COALESCE(OLD.PATHOLOGIE, '(vide)') || ' → ' || COALESCE(NEW.PATHOLOGIE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.ANTECEDENT_FAMILIAUX IS DISTINCT FROM NEW.ANTECEDENT_FAMILIAUX) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_FAMILIAUX : ' || COALESCE(OLD.ANTECEDENT_FAMILIAUX, '(vide)') || ' → ' || COALESCE(NEW.ANTECEDENT_FAMILIAUX, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.ANTECEDENT_CHIRURGICAUX IS DISTINCT FROM NEW.ANTECEDENT_CHIRURGICAUX) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_CHIRURGICAUX : ' || COALESCE(OLD.ANTECEDENT_CHIRURGICAUX, '(vide)') || ' → ' || COALESCE(NEW.ANTECEDENT_CHIRURGICAUX, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.ANTECEDENT_MEDICAUX IS DISTINCT FROM NEW.ANTECEDENT_MEDICAUX) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_MEDICAUX : ' || COALESCE(OLD.ANTECEDENT_MEDICAUX, '(vide)') || ' → ' || COALESCE(NEW.ANTECEDENT_MEDICAUX, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.AUTRES_ANTECEDENTS IS DISTINCT FROM NEW.AUTRES_ANTECEDENTS) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'AUTRES_ANTECEDENTS : ' || COALESCE(OLD.AUTRES_ANTECEDENTS, '(vide)') || ' → ' || COALESCE(NEW.AUTRES_ANTECEDENTS, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_ENREGISTREMENT IS DISTINCT FROM NEW.DATE_ENREGISTREMENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ENREGISTREMENT : ' || COALESCE(CAST(OLD.DATE_ENREGISTREMENT AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_ENREGISTREMENT AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CIVILITE IS DISTINCT FROM NEW.CIVILITE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CIVILITE : ' || COALESCE(OLD.CIVILITE, '(vide)') || ' → ' || COALESCE(NEW.CIVILITE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT_INT IS DISTINCT FROM NEW.CODE_PATIENT_INT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT_INT : ' || COALESCE(CAST(OLD.CODE_PATIENT_INT AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_PATIENT_INT AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.ALLERGIE IS DISTINCT FROM NEW.ALLERGIE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ALLERGIE : ' || COALESCE(LEFT(OLD.ALLERGIE, 200), '(vide)') || ' → ' || COALESCE(LEFT(NEW.ALLERGIE, 200), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        P = NEW.CODE_PATIENT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || OLD.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.NOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PATIENT : ' || OLD.NOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.PRENOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_PATIENT : ' || OLD.PRENOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.SEXE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SEXE : ' || OLD.SEXE;
            ELSE
                COUPE = 1;
        IF (OLD.PROFESSION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PROFESSION : ' || OLD.PROFESSION;
            ELSE
                COUPE = 1;
        IF (OLD.ADRESSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ADRESSE : ' || OLD.ADRESSE;
            ELSE
                COUPE = 1;
        IF (OLD.DATE_NAISSANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_NAISSANCE : ' || CAST(OLD.DATE_NAISSANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.PORTABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PORTABLE : ' || OLD.PORTABLE;
            ELSE
                COUPE = 1;
        IF (OLD.NUM_SECURITE_SOCIAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NUM_SECURITE_SOCIAL : ' || OLD.NUM_SECURITE_SOCIAL;
            ELSE
                COUPE = 1;
        IF (OLD.EMAIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'EMAIL : ' || OLD.EMAIL;
            ELSE
                COUPE = 1;
        IF (OLD.FUMEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'FUMEUR : ' || OLD.FUMEUR;
            ELSE
                COUPE = 1;
        IF (OLD.PATHOLOGIE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PATHOLOGIE : ' || OLD.PATHOLOGIE;
            ELSE
                COUPE = 1;
        IF (OLD.ANTECEDENT_FAMILIAUX IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_FAMILIAUX : ' || OLD.ANTECEDENT_FAMILIAUX;
            ELSE
                COUPE = 1;
        IF (OLD.ANTECEDENT_CHIRURGICAUX IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_CHIRURGICAUX : ' || OLD.ANTECEDENT_CHIRURGICAUX;
            ELSE
                COUPE = 1;
        IF (OLD.ANTECEDENT_MEDICAUX IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ANTECEDENT_MEDICAUX : ' || OLD.ANTECEDENT_MEDICAUX;
            ELSE
                COUPE = 1;
        IF (OLD.AUTRES_ANTECEDENTS IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'AUTRES_ANTECEDENTS : ' || OLD.AUTRES_ANTECEDENTS;
            ELSE
                COUPE = 1;
        IF (OLD.DATE_ENREGISTREMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ENREGISTREMENT : ' || CAST(OLD.DATE_ENREGISTREMENT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CIVILITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CIVILITE : ' || OLD.CIVILITE;
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT_INT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT_INT : ' || CAST(OLD.CODE_PATIENT_INT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.ALLERGIE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ALLERGIE : ' || LEFT(OLD.ALLERGIE, 200);
            ELSE
                COUPE = 1;
        P = OLD.CODE_PATIENT;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_PATIENT',
        IIF(DELETING, OLD.CODE_PATIENT, NEW.CODE_PATIENT),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_CONSULTATION_TRACE FOR TB_CONSULTATION ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || NEW.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.DATE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_CONSULTATION : ' || CAST(NEW.DATE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(NEW.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.DATE_PROCHAIN_RDV IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_PROCHAIN_RDV : ' || CAST(NEW.DATE_PROCHAIN_RDV AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.MOTIFS_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MOTIFS_CONSULTATION : ' || LEFT(NEW.MOTIFS_CONSULTATION, 200);
            ELSE
                COUPE = 1;
        IF (NEW.RESULTAS_EXAMEN_CLINIQUE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'RESULTAS_EXAMEN_CLINIQUE : ' || LEFT(NEW.RESULTAS_EXAMEN_CLINIQUE, 200);
            ELSE
                COUPE = 1;
        IF (NEW.RESULTAS_EXAMEN_PARACLINIQUE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'RESULTAS_EXAMEN_PARACLINIQUE : ' || LEFT(NEW.RESULTAS_EXAMEN_PARACLINIQUE, 200);
            ELSE
                COUPE = 1;
        IF (NEW.DIAGNOSTIC_MEDICAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DIAGNOSTIC_MEDICAL : ' || NEW.DIAGNOSTIC_MEDICAL;
            ELSE
                COUPE = 1;
        IF (NEW.HEURE_VISITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'HEURE_VISITE : ' || CAST(NEW.HEURE_VISITE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(NEW.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        P = NEW.CODE_PATIENT;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_PATIENT IS DISTINCT FROM NEW.CODE_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || COALESCE(OLD.CODE_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.CODE_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_CONSULTATION IS DISTINCT FROM NEW.DATE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_CONSULTATION : ' || COALESCE(CAST(OLD.DATE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_MEDECIN IS DISTINCT FROM NEW.CODE_MEDECIN) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || COALESCE(CAST(OLD.CODE_MEDECIN AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_MEDECIN AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_PROCHAIN_RDV IS DISTINCT FROM NEW.DATE_PROCHAIN_RDV) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_PROCHAIN_RDV : ' || COALESCE(CAST(OLD.DATE_PROCHAIN_RDV AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_PROCHAIN_RDV AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.MOTIFS_CONSULTATION IS DISTINCT FROM NEW.MOTIFS_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MOTIFS_CONSULTATION : ' || COALESCE(LEFT(OLD.MOTIFS_CONSULTATION, 200), '(vide)') || ' → ' || COALESCE(LEFT(NEW.MOTIFS_CONSULTATION, 200), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.RESULTAS_EXAMEN_CLINIQUE IS DISTINCT FROM NEW.RESULTAS_EXAMEN_CLINIQUE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'RESULTAS_EXAMEN_CLINIQUE : ' || COALESCE(LEFT(OLD.RESULTAS_EXAMEN_CLINIQUE, 200), '(vide)') || ' → ' || COALESCE(LEFT(NEW.RESULTAS_EXAMEN_CLINIQUE, 200), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.RESULTAS_EXAMEN_PARACLINIQUE IS DISTINCT FROM NEW.RESULTAS_EXAMEN_PARACLINIQUE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'RESULTAS_EXAMEN_PARACLINIQUE : ' || COALESCE(LEFT(OLD.RESULTAS_EXAMEN_PARACLINIQUE, 200), '(vide)') || ' → ' || COALESCE(LEFT(NEW.RESULTAS_EXAMEN_PARACLINIQUE, 200), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DIAGNOSTIC_MEDICAL IS DISTINCT FROM NEW.DIAGNOSTIC_MEDICAL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DIAGNOSTIC_MEDICAL : ' || COALESCE(OLD.DIAGNOSTIC_MEDICAL, '(vide)') || ' → ' || COALESCE(NEW.DIAGNOSTIC_MEDICAL, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.HEURE_VISITE IS DISTINCT FROM NEW.HEURE_VISITE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'HEURE_VISITE : ' || COALESCE(CAST(OLD.HEURE_VISITE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.HEURE_VISITE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS DISTINCT FROM NEW.CODE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || COALESCE(CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        P = NEW.CODE_PATIENT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || OLD.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.DATE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_CONSULTATION : ' || CAST(OLD.DATE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(OLD.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.DATE_PROCHAIN_RDV IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_PROCHAIN_RDV : ' || CAST(OLD.DATE_PROCHAIN_RDV AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.MOTIFS_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MOTIFS_CONSULTATION : ' || LEFT(OLD.MOTIFS_CONSULTATION, 200);
            ELSE
                COUPE = 1;
        IF (OLD.RESULTAS_EXAMEN_CLINIQUE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'RESULTAS_EXAMEN_CLINIQUE : ' || LEFT(OLD.RESULTAS_EXAMEN_CLINIQUE, 200);
            ELSE
                COUPE = 1;
        IF (OLD.RESULTAS_EXAMEN_PARACLINIQUE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'RESULTAS_EXAMEN_PARACLINIQUE : ' || LEFT(OLD.RESULTAS_EXAMEN_PARACLINIQUE, 200);
            ELSE
                COUPE = 1;
        IF (OLD.DIAGNOSTIC_MEDICAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DIAGNOSTIC_MEDICAL : ' || OLD.DIAGNOSTIC_MEDICAL;
            ELSE
                COUPE = 1;
        IF (OLD.HEURE_VISITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'HEURE_VISITE : ' || CAST(OLD.HEURE_VISITE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(OLD.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        P = OLD.CODE_PATIENT;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_CONSULTATION',
        IIF(DELETING, CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), CAST(NEW.CODE_CONSULTATION AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_ORDONNANCE_TRACE FOR TB_ORDONNANCE ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_ORDONNANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ORDONNANCE : ' || CAST(NEW.CODE_ORDONNANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(NEW.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.DATE_ORDONNANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ORDONNANCE : ' || CAST(NEW.DATE_ORDONNANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(NEW.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        SELECT CODE_PATIENT FROM TB_CONSULTATION WHERE CODE_CONSULTATION = NEW.CODE_CONSULTATION INTO :P;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_ORDONNANCE IS DISTINCT FROM NEW.CODE_ORDONNANCE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ORDONNANCE : ' || COALESCE(CAST(OLD.CODE_ORDONNANCE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_ORDONNANCE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_MEDECIN IS DISTINCT FROM NEW.CODE_MEDECIN) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || COALESCE(CAST(OLD.CODE_MEDECIN AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_MEDECIN AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_ORDONNANCE IS DISTINCT FROM NEW.DATE_ORDONNANCE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ORDONNANCE : ' || COALESCE(CAST(OLD.DATE_ORDONNANCE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_ORDONNANCE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS DISTINCT FROM NEW.CODE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || COALESCE(CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        SELECT CODE_PATIENT FROM TB_CONSULTATION WHERE CODE_CONSULTATION = NEW.CODE_CONSULTATION INTO :P;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_ORDONNANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ORDONNANCE : ' || CAST(OLD.CODE_ORDONNANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(OLD.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.DATE_ORDONNANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ORDONNANCE : ' || CAST(OLD.DATE_ORDONNANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(OLD.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        SELECT CODE_PATIENT FROM TB_CONSULTATION WHERE CODE_CONSULTATION = OLD.CODE_CONSULTATION INTO :P;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_ORDONNANCE',
        IIF(DELETING, CAST(OLD.CODE_ORDONNANCE AS VARCHAR(40)), CAST(NEW.CODE_ORDONNANCE AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_LISTE_MEDICAMENT_TRACE FOR TB_LISTE_MEDICAMENT ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_ORDONNANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ORDONNANCE : ' || CAST(NEW.CODE_ORDONNANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.NOM_MEDICAMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_MEDICAMENT : ' || NEW.NOM_MEDICAMENT;
            ELSE
                COUPE = 1;
        IF (NEW.POSOLOGIE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'POSOLOGIE : ' || NEW.POSOLOGIE;
            ELSE
                COUPE = 1;
        IF (NEW.CODE_LIGNE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_LIGNE : ' || CAST(NEW.CODE_LIGNE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        SELECT C.CODE_PATIENT FROM TB_ORDONNANCE O JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = O.CODE_CONSULTATION
        WHERE O.CODE_ORDONNANCE = NEW.CODE_ORDONNANCE INTO :P;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_ORDONNANCE IS DISTINCT FROM NEW.CODE_ORDONNANCE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ORDONNANCE : ' || COALESCE(CAST(OLD.CODE_ORDONNANCE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_ORDONNANCE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_MEDICAMENT IS DISTINCT FROM NEW.NOM_MEDICAMENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_MEDICAMENT : ' || COALESCE(OLD.NOM_MEDICAMENT, '(vide)') || ' → ' || COALESCE(NEW.NOM_MEDICAMENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.POSOLOGIE IS DISTINCT FROM NEW.POSOLOGIE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'POSOLOGIE : ' || COALESCE(OLD.POSOLOGIE, '(vide)') || ' → ' || COALESCE(NEW.POSOLOGIE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_LIGNE IS DISTINCT FROM NEW.CODE_LIGNE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_LIGNE : ' || COALESCE(CAST(OLD.CODE_LIGNE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_LIGNE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        SELECT C.CODE_PATIENT FROM TB_ORDONNANCE O JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = O.CODE_CONSULTATION
        WHERE O.CODE_ORDONNANCE = NEW.CODE_ORDONNANCE INTO :P;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_ORDONNANCE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ORDONNANCE : ' || CAST(OLD.CODE_ORDONNANCE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.NOM_MEDICAMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_MEDICAMENT : ' || OLD.NOM_MEDICAMENT;
            ELSE
                COUPE = 1;
        IF (OLD.POSOLOGIE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'POSOLOGIE : ' || OLD.POSOLOGIE;
            ELSE
                COUPE = 1;
        IF (OLD.CODE_LIGNE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_LIGNE : ' || CAST(OLD.CODE_LIGNE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        SELECT C.CODE_PATIENT FROM TB_ORDONNANCE O JOIN TB_CONSULTATION C ON C.CODE_CONSULTATION = O.CODE_CONSULTATION
        WHERE O.CODE_ORDONNANCE = OLD.CODE_ORDONNANCE INTO :P;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_LISTE_MEDICAMENT',
        IIF(DELETING, CAST(OLD.CODE_LIGNE AS VARCHAR(40)), CAST(NEW.CODE_LIGNE AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_ANALYSES_TRACE FOR TB_ANALYSES ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_ANALYSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ANALYSE : ' || CAST(NEW.CODE_ANALYSE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(NEW.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.DESIGNATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DESIGNATION : ' || NEW.DESIGNATION;
            ELSE
                COUPE = 1;
        IF (NEW.DATE_ANALYSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ANALYSE : ' || CAST(NEW.DATE_ANALYSE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        SELECT CODE_PATIENT FROM TB_CONSULTATION WHERE CODE_CONSULTATION = NEW.CODE_CONSULTATION INTO :P;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_ANALYSE IS DISTINCT FROM NEW.CODE_ANALYSE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ANALYSE : ' || COALESCE(CAST(OLD.CODE_ANALYSE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_ANALYSE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS DISTINCT FROM NEW.CODE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || COALESCE(CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DESIGNATION IS DISTINCT FROM NEW.DESIGNATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DESIGNATION : ' || COALESCE(OLD.DESIGNATION, '(vide)') || ' → ' || COALESCE(NEW.DESIGNATION, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_ANALYSE IS DISTINCT FROM NEW.DATE_ANALYSE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ANALYSE : ' || COALESCE(CAST(OLD.DATE_ANALYSE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_ANALYSE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        SELECT CODE_PATIENT FROM TB_CONSULTATION WHERE CODE_CONSULTATION = NEW.CODE_CONSULTATION INTO :P;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_ANALYSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_ANALYSE : ' || CAST(OLD.CODE_ANALYSE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(OLD.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.DESIGNATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DESIGNATION : ' || OLD.DESIGNATION;
            ELSE
                COUPE = 1;
        IF (OLD.DATE_ANALYSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_ANALYSE : ' || CAST(OLD.DATE_ANALYSE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        SELECT CODE_PATIENT FROM TB_CONSULTATION WHERE CODE_CONSULTATION = OLD.CODE_CONSULTATION INTO :P;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_ANALYSES',
        IIF(DELETING, CAST(OLD.CODE_ANALYSE AS VARCHAR(40)), CAST(NEW.CODE_ANALYSE AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_RDV_TRACE FOR TB_RDV ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_RDV IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_RDV : ' || CAST(NEW.CODE_RDV AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || NEW.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.NOTE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOTE : ' || NEW.NOTE;
            ELSE
                COUPE = 1;
        IF (NEW.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(NEW.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(NEW.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.DATE_RDV IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_RDV : ' || CAST(NEW.DATE_RDV AS VARCHAR(40));
            ELSE
                COUPE = 1;
        P = NEW.CODE_PATIENT;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_RDV IS DISTINCT FROM NEW.CODE_RDV) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_RDV : ' || COALESCE(CAST(OLD.CODE_RDV AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_RDV AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS DISTINCT FROM NEW.CODE_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || COALESCE(OLD.CODE_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.CODE_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOTE IS DISTINCT FROM NEW.NOTE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOTE : ' || COALESCE(OLD.NOTE, '(vide)') || ' → ' || COALESCE(NEW.NOTE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_MEDECIN IS DISTINCT FROM NEW.CODE_MEDECIN) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || COALESCE(CAST(OLD.CODE_MEDECIN AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_MEDECIN AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS DISTINCT FROM NEW.CODE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || COALESCE(CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_RDV IS DISTINCT FROM NEW.DATE_RDV) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_RDV : ' || COALESCE(CAST(OLD.DATE_RDV AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_RDV AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        P = NEW.CODE_PATIENT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_RDV IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_RDV : ' || CAST(OLD.CODE_RDV AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || OLD.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.NOTE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOTE : ' || OLD.NOTE;
            ELSE
                COUPE = 1;
        IF (OLD.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(OLD.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(OLD.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.DATE_RDV IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_RDV : ' || CAST(OLD.DATE_RDV AS VARCHAR(40));
            ELSE
                COUPE = 1;
        P = OLD.CODE_PATIENT;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_RDV',
        IIF(DELETING, CAST(OLD.CODE_RDV AS VARCHAR(40)), CAST(NEW.CODE_RDV AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_SALLE_ATTENTE_TRACE FOR TB_SALLE_ATTENTE ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE : ' || CAST(NEW.CODE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.NOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PATIENT : ' || NEW.NOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.PRENOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_PATIENT : ' || NEW.PRENOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.HEURE_VISITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'HEURE_VISITE : ' || CAST(NEW.HEURE_VISITE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.JOUR_VISITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'JOUR_VISITE : ' || CAST(NEW.JOUR_VISITE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || NEW.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.EXAMEN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'EXAMEN : ' || CAST(NEW.EXAMEN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        P = NEW.CODE_PATIENT;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE IS DISTINCT FROM NEW.CODE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE : ' || COALESCE(CAST(OLD.CODE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_PATIENT IS DISTINCT FROM NEW.NOM_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PATIENT : ' || COALESCE(OLD.NOM_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.NOM_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.PRENOM_PATIENT IS DISTINCT FROM NEW.PRENOM_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_PATIENT : ' || COALESCE(OLD.PRENOM_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.PRENOM_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.HEURE_VISITE IS DISTINCT FROM NEW.HEURE_VISITE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'HEURE_VISITE : ' || COALESCE(CAST(OLD.HEURE_VISITE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.HEURE_VISITE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.JOUR_VISITE IS DISTINCT FROM NEW.JOUR_VISITE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'JOUR_VISITE : ' || COALESCE(CAST(OLD.JOUR_VISITE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.JOUR_VISITE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS DISTINCT FROM NEW.CODE_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || COALESCE(OLD.CODE_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.CODE_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.EXAMEN IS DISTINCT FROM NEW.EXAMEN) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'EXAMEN : ' || COALESCE(CAST(OLD.EXAMEN AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.EXAMEN AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        P = NEW.CODE_PATIENT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE : ' || CAST(OLD.CODE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.NOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PATIENT : ' || OLD.NOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.PRENOM_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_PATIENT : ' || OLD.PRENOM_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.HEURE_VISITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'HEURE_VISITE : ' || CAST(OLD.HEURE_VISITE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.JOUR_VISITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'JOUR_VISITE : ' || CAST(OLD.JOUR_VISITE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || OLD.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.EXAMEN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'EXAMEN : ' || CAST(OLD.EXAMEN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        P = OLD.CODE_PATIENT;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_SALLE_ATTENTE',
        IIF(DELETING, CAST(OLD.CODE AS VARCHAR(40)), CAST(NEW.CODE AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_SUIVI_REG_TRACE FOR TB_SUIVI_REG ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_SUIVI_REG IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_SUIVI_REG : ' || CAST(NEW.CODE_SUIVI_REG AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(NEW.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.DATE_REGLEMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_REGLEMENT : ' || CAST(NEW.DATE_REGLEMENT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || NEW.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.TOTAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'TOTAL : ' || IIF(ABS(NEW.TOTAL) < 1E14, CAST(CAST(NEW.TOTAL AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.TOTAL AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        IF (NEW.VERSEMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'VERSEMENT : ' || IIF(ABS(NEW.VERSEMENT) < 1E14, CAST(CAST(NEW.VERSEMENT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.VERSEMENT AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        IF (NEW.SOLDE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SOLDE : ' || IIF(ABS(NEW.SOLDE) < 1E14, CAST(CAST(NEW.SOLDE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.SOLDE AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        P = NEW.CODE_PATIENT;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_SUIVI_REG IS DISTINCT FROM NEW.CODE_SUIVI_REG) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_SUIVI_REG : ' || COALESCE(CAST(OLD.CODE_SUIVI_REG AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_SUIVI_REG AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS DISTINCT FROM NEW.CODE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || COALESCE(CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_REGLEMENT IS DISTINCT FROM NEW.DATE_REGLEMENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_REGLEMENT : ' || COALESCE(CAST(OLD.DATE_REGLEMENT AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_REGLEMENT AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS DISTINCT FROM NEW.CODE_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || COALESCE(OLD.CODE_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.CODE_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.TOTAL IS DISTINCT FROM NEW.TOTAL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'TOTAL : ' || COALESCE(IIF(ABS(OLD.TOTAL) < 1E14, CAST(CAST(OLD.TOTAL AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.TOTAL AS VARCHAR(40))), '(vide)') || ' → ' || COALESCE(IIF(ABS(NEW.TOTAL) < 1E14, CAST(CAST(NEW.TOTAL AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.TOTAL AS VARCHAR(40))), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.VERSEMENT IS DISTINCT FROM NEW.VERSEMENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'VERSEMENT : ' || COALESCE(IIF(ABS(OLD.VERSEMENT) < 1E14, CAST(CAST(OLD.VERSEMENT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.VERSEMENT AS VARCHAR(40))), '(vide)') || ' → ' || COALESCE(IIF(ABS(NEW.VERSEMENT) < 1E14, CAST(CAST(NEW.VERSEMENT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.VERSEMENT AS VARCHAR(40))), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.SOLDE IS DISTINCT FROM NEW.SOLDE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SOLDE : ' || COALESCE(IIF(ABS(OLD.SOLDE) < 1E14, CAST(CAST(OLD.SOLDE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.SOLDE AS VARCHAR(40))), '(vide)') || ' → ' || COALESCE(IIF(ABS(NEW.SOLDE) < 1E14, CAST(CAST(NEW.SOLDE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.SOLDE AS VARCHAR(40))), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        P = NEW.CODE_PATIENT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_SUIVI_REG IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_SUIVI_REG : ' || CAST(OLD.CODE_SUIVI_REG AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(OLD.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.DATE_REGLEMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_REGLEMENT : ' || CAST(OLD.DATE_REGLEMENT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || OLD.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.TOTAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'TOTAL : ' || IIF(ABS(OLD.TOTAL) < 1E14, CAST(CAST(OLD.TOTAL AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.TOTAL AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        IF (OLD.VERSEMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'VERSEMENT : ' || IIF(ABS(OLD.VERSEMENT) < 1E14, CAST(CAST(OLD.VERSEMENT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.VERSEMENT AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        IF (OLD.SOLDE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SOLDE : ' || IIF(ABS(OLD.SOLDE) < 1E14, CAST(CAST(OLD.SOLDE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.SOLDE AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        P = OLD.CODE_PATIENT;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_SUIVI_REG',
        IIF(DELETING, CAST(OLD.CODE_SUIVI_REG AS VARCHAR(40)), CAST(NEW.CODE_SUIVI_REG AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_REGLEMENT_TRACE FOR TB_REGLEMENT ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_REGLEMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_REGLEMENT : ' || CAST(NEW.CODE_REGLEMENT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_SUIVI_REG IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_SUIVI_REG : ' || CAST(NEW.CODE_SUIVI_REG AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.DESIGNATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DESIGNATION : ' || NEW.DESIGNATION;
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || NEW.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(NEW.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.MONTANT_REGLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MONTANT_REGLE : ' || IIF(ABS(NEW.MONTANT_REGLE) < 1E14, CAST(CAST(NEW.MONTANT_REGLE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.MONTANT_REGLE AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        P = NEW.CODE_PATIENT;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_REGLEMENT IS DISTINCT FROM NEW.CODE_REGLEMENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_REGLEMENT : ' || COALESCE(CAST(OLD.CODE_REGLEMENT AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_REGLEMENT AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_SUIVI_REG IS DISTINCT FROM NEW.CODE_SUIVI_REG) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_SUIVI_REG : ' || COALESCE(CAST(OLD.CODE_SUIVI_REG AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_SUIVI_REG AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DESIGNATION IS DISTINCT FROM NEW.DESIGNATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DESIGNATION : ' || COALESCE(OLD.DESIGNATION, '(vide)') || ' → ' || COALESCE(NEW.DESIGNATION, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS DISTINCT FROM NEW.CODE_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || COALESCE(OLD.CODE_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.CODE_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS DISTINCT FROM NEW.CODE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || COALESCE(CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.MONTANT_REGLE IS DISTINCT FROM NEW.MONTANT_REGLE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MONTANT_REGLE : ' || COALESCE(IIF(ABS(OLD.MONTANT_REGLE) < 1E14, CAST(CAST(OLD.MONTANT_REGLE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.MONTANT_REGLE AS VARCHAR(40))), '(vide)') || ' → ' || COALESCE(IIF(ABS(NEW.MONTANT_REGLE) < 1E14, CAST(CAST(NEW.MONTANT_REGLE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.MONTANT_REGLE AS VARCHAR(40))), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        P = NEW.CODE_PATIENT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_REGLEMENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_REGLEMENT : ' || CAST(OLD.CODE_REGLEMENT AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_SUIVI_REG IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_SUIVI_REG : ' || CAST(OLD.CODE_SUIVI_REG AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.DESIGNATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DESIGNATION : ' || OLD.DESIGNATION;
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || OLD.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(OLD.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.MONTANT_REGLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MONTANT_REGLE : ' || IIF(ABS(OLD.MONTANT_REGLE) < 1E14, CAST(CAST(OLD.MONTANT_REGLE AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.MONTANT_REGLE AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        P = OLD.CODE_PATIENT;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_REGLEMENT',
        IIF(DELETING, CAST(OLD.CODE_REGLEMENT AS VARCHAR(40)), CAST(NEW.CODE_REGLEMENT AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_FACTURE_REGLEE_TRACE FOR TB_FACTURE_REGLEE ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
DECLARE VARIABLE P VARCHAR(9);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_FACTURE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_FACTURE : ' || CAST(NEW.CODE_FACTURE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || NEW.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (NEW.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(NEW.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.DATE_FACTURE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_FACTURE : ' || CAST(NEW.DATE_FACTURE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.MONTANT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MONTANT : ' || IIF(ABS(NEW.MONTANT) < 1E14, CAST(CAST(NEW.MONTANT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.MONTANT AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        P = NEW.CODE_PATIENT;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_FACTURE IS DISTINCT FROM NEW.CODE_FACTURE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_FACTURE : ' || COALESCE(CAST(OLD.CODE_FACTURE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_FACTURE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS DISTINCT FROM NEW.CODE_PATIENT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || COALESCE(OLD.CODE_PATIENT, '(vide)') || ' → ' || COALESCE(NEW.CODE_PATIENT, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS DISTINCT FROM NEW.CODE_CONSULTATION) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || COALESCE(CAST(OLD.CODE_CONSULTATION AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_CONSULTATION AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DATE_FACTURE IS DISTINCT FROM NEW.DATE_FACTURE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_FACTURE : ' || COALESCE(CAST(OLD.DATE_FACTURE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.DATE_FACTURE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.MONTANT IS DISTINCT FROM NEW.MONTANT) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MONTANT : ' || COALESCE(IIF(ABS(OLD.MONTANT) < 1E14, CAST(CAST(OLD.MONTANT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.MONTANT AS VARCHAR(40))), '(vide)') || ' → ' || COALESCE(IIF(ABS(NEW.MONTANT) < 1E14, CAST(CAST(NEW.MONTANT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(NEW.MONTANT AS VARCHAR(40))), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        P = NEW.CODE_PATIENT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_FACTURE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_FACTURE : ' || CAST(OLD.CODE_FACTURE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PATIENT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PATIENT : ' || OLD.CODE_PATIENT;
            ELSE
                COUPE = 1;
        IF (OLD.CODE_CONSULTATION IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_CONSULTATION : ' || CAST(OLD.CODE_CONSULTATION AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.DATE_FACTURE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DATE_FACTURE : ' || CAST(OLD.DATE_FACTURE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.MONTANT IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MONTANT : ' || IIF(ABS(OLD.MONTANT) < 1E14, CAST(CAST(OLD.MONTANT AS NUMERIC(18, 4)) AS VARCHAR(40)), CAST(OLD.MONTANT AS VARCHAR(40)));
            ELSE
                COUPE = 1;
        P = OLD.CODE_PATIENT;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_FACTURE_REGLEE',
        IIF(DELETING, CAST(OLD.CODE_FACTURE AS VARCHAR(40)), CAST(NEW.CODE_FACTURE AS VARCHAR(40))),
        :P, :D, NULL);
END^

CREATE TRIGGER TB_MEDECIN_TRACE FOR TB_MEDECIN ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(NEW.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.NOM_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_MEDECIN : ' || NEW.NOM_MEDECIN;
            ELSE
                COUPE = 1;
        IF (NEW.PRENOM_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_MEDECIN : ' || NEW.PRENOM_MEDECIN;
            ELSE
                COUPE = 1;
        IF (NEW.SPECIALITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SPECIALITE : ' || LEFT(NEW.SPECIALITE, 200);
            ELSE
                COUPE = 1;
        IF (NEW.ADRESSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ADRESSE : ' || NEW.ADRESSE;
            ELSE
                COUPE = 1;
        IF (NEW.PORTABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PORTABLE : ' || NEW.PORTABLE;
            ELSE
                COUPE = 1;
        IF (NEW.FIXE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'FIXE : ' || NEW.FIXE;
            ELSE
                COUPE = 1;
        IF (NEW.E_MAIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'E_MAIL : ' || NEW.E_MAIL;
            ELSE
                COUPE = 1;
        IF (NEW.SITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SITE : ' || NEW.SITE;
            ELSE
                COUPE = 1;
        IF (NEW.NOM_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_UTILISATEUR : ' || NEW.NOM_UTILISATEUR;
            ELSE
                COUPE = 1;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_MEDECIN IS DISTINCT FROM NEW.CODE_MEDECIN) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || COALESCE(CAST(OLD.CODE_MEDECIN AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_MEDECIN AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_MEDECIN IS DISTINCT FROM NEW.NOM_MEDECIN) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_MEDECIN : ' || COALESCE(OLD.NOM_MEDECIN, '(vide)') || ' → ' || COALESCE(NEW.NOM_MEDECIN, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.PRENOM_MEDECIN IS DISTINCT FROM NEW.PRENOM_MEDECIN) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_MEDECIN : ' || COALESCE(OLD.PRENOM_MEDECIN, '(vide)') || ' → ' || COALESCE(NEW.PRENOM_MEDECIN, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.SPECIALITE IS DISTINCT FROM NEW.SPECIALITE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SPECIALITE : ' || COALESCE(LEFT(OLD.SPECIALITE, 200), '(vide)') || ' → ' || COALESCE(LEFT(NEW.SPECIALITE, 200), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.ADRESSE IS DISTINCT FROM NEW.ADRESSE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ADRESSE : ' || COALESCE(OLD.ADRESSE, '(vide)') || ' → ' || COALESCE(NEW.ADRESSE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.PORTABLE IS DISTINCT FROM NEW.PORTABLE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PORTABLE : ' || COALESCE(OLD.PORTABLE, '(vide)') || ' → ' || COALESCE(NEW.PORTABLE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.FIXE IS DISTINCT FROM NEW.FIXE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'FIXE : ' || COALESCE(OLD.FIXE, '(vide)') || ' → ' || COALESCE(NEW.FIXE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.E_MAIL IS DISTINCT FROM NEW.E_MAIL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'E_MAIL : ' || COALESCE(OLD.E_MAIL, '(vide)') || ' → ' || COALESCE(NEW.E_MAIL, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.SITE IS DISTINCT FROM NEW.SITE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SITE : ' || COALESCE(OLD.SITE, '(vide)') || ' → ' || COALESCE(NEW.SITE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_UTILISATEUR IS DISTINCT FROM NEW.NOM_UTILISATEUR) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_UTILISATEUR : ' || COALESCE(OLD.NOM_UTILISATEUR, '(vide)') || ' → ' || COALESCE(NEW.NOM_UTILISATEUR, '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_MEDECIN : ' || CAST(OLD.CODE_MEDECIN AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.NOM_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_MEDECIN : ' || OLD.NOM_MEDECIN;
            ELSE
                COUPE = 1;
        IF (OLD.PRENOM_MEDECIN IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PRENOM_MEDECIN : ' || OLD.PRENOM_MEDECIN;
            ELSE
                COUPE = 1;
        IF (OLD.SPECIALITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SPECIALITE : ' || LEFT(OLD.SPECIALITE, 200);
            ELSE
                COUPE = 1;
        IF (OLD.ADRESSE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ADRESSE : ' || OLD.ADRESSE;
            ELSE
                COUPE = 1;
        IF (OLD.PORTABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'PORTABLE : ' || OLD.PORTABLE;
            ELSE
                COUPE = 1;
        IF (OLD.FIXE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'FIXE : ' || OLD.FIXE;
            ELSE
                COUPE = 1;
        IF (OLD.E_MAIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'E_MAIL : ' || OLD.E_MAIL;
            ELSE
                COUPE = 1;
        IF (OLD.SITE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'SITE : ' || OLD.SITE;
            ELSE
                COUPE = 1;
        IF (OLD.NOM_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_UTILISATEUR : ' || OLD.NOM_UTILISATEUR;
            ELSE
                COUPE = 1;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_MEDECIN',
        IIF(DELETING, CAST(OLD.CODE_MEDECIN AS VARCHAR(40)), CAST(NEW.CODE_MEDECIN AS VARCHAR(40))),
        NULL, :D, NULL);
END^

CREATE TRIGGER TB_DCI_TRACE FOR TB_DCI ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.NOM_COMMERCIAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_COMMERCIAL : ' || NEW.NOM_COMMERCIAL;
            ELSE
                COUPE = 1;
        IF (NEW.DCI IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DCI : ' || NEW.DCI;
            ELSE
                COUPE = 1;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.NOM_COMMERCIAL IS DISTINCT FROM NEW.NOM_COMMERCIAL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_COMMERCIAL : ' || COALESCE(OLD.NOM_COMMERCIAL, '(vide)') || ' → ' || COALESCE(NEW.NOM_COMMERCIAL, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.DCI IS DISTINCT FROM NEW.DCI) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DCI : ' || COALESCE(OLD.DCI, '(vide)') || ' → ' || COALESCE(NEW.DCI, '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.NOM_COMMERCIAL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_COMMERCIAL : ' || OLD.NOM_COMMERCIAL;
            ELSE
                COUPE = 1;
        IF (OLD.DCI IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'DCI : ' || OLD.DCI;
            ELSE
                COUPE = 1;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_DCI',
        IIF(DELETING, OLD.NOM_COMMERCIAL, NEW.NOM_COMMERCIAL),
        NULL, :D, NULL);
END^

CREATE TRIGGER TB_UTILISATEURS_TRACE FOR TB_UTILISATEURS ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.NOM_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_UTILISATEUR : ' || NEW.NOM_UTILISATEUR;
            ELSE
                COUPE = 1;
        IF (NEW.MDP IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MDP : (secret)';
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(NEW.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_UTILISATEUR IS DISTINCT FROM NEW.CODE_UTILISATEUR) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || COALESCE(CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_UTILISATEUR IS DISTINCT FROM NEW.NOM_UTILISATEUR) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_UTILISATEUR : ' || COALESCE(OLD.NOM_UTILISATEUR, '(vide)') || ' → ' || COALESCE(NEW.NOM_UTILISATEUR, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.MDP IS DISTINCT FROM NEW.MDP) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MDP : modifié';
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PROFIL IS DISTINCT FROM NEW.CODE_PROFIL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || COALESCE(CAST(OLD.CODE_PROFIL AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_PROFIL AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        IF (OLD.CODE_PROFIL IS DISTINCT FROM NEW.CODE_PROFIL) THEN
            NATURE = 'DROITS';
        ELSE
            NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.NOM_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_UTILISATEUR : ' || OLD.NOM_UTILISATEUR;
            ELSE
                COUPE = 1;
        IF (OLD.MDP IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MDP : (secret)';
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(OLD.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_UTILISATEURS',
        IIF(DELETING, OLD.NOM_UTILISATEUR, NEW.NOM_UTILISATEUR),
        NULL, :D, NULL);
END^

CREATE TRIGGER TB_UTILISATEUR_COMPTE_TRACE FOR TB_UTILISATEUR_COMPTE ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.MDP_A_CHANGER IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MDP_A_CHANGER : ' || CAST(NEW.MDP_A_CHANGER AS VARCHAR(40));
            ELSE
                COUPE = 1;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_UTILISATEUR IS DISTINCT FROM NEW.CODE_UTILISATEUR) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || COALESCE(CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.MDP_A_CHANGER IS DISTINCT FROM NEW.MDP_A_CHANGER) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MDP_A_CHANGER : ' || COALESCE(CAST(OLD.MDP_A_CHANGER AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.MDP_A_CHANGER AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.MDP_A_CHANGER IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'MDP_A_CHANGER : ' || CAST(OLD.MDP_A_CHANGER AS VARCHAR(40));
            ELSE
                COUPE = 1;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_UTILISATEUR_COMPTE',
        IIF(DELETING, CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40)), CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40))),
        NULL, :D, NULL);
END^

CREATE TRIGGER TB_PROFIL_TRACE FOR TB_PROFIL ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(NEW.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.NOM_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PROFIL : ' || NEW.NOM_PROFIL;
            ELSE
                COUPE = 1;
        NATURE = 'DROITS';
        D = 'création : ' || D;
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_PROFIL IS DISTINCT FROM NEW.CODE_PROFIL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || COALESCE(CAST(OLD.CODE_PROFIL AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_PROFIL AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_PROFIL IS DISTINCT FROM NEW.NOM_PROFIL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PROFIL : ' || COALESCE(OLD.NOM_PROFIL, '(vide)') || ' → ' || COALESCE(NEW.NOM_PROFIL, '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        NATURE = 'DROITS';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(OLD.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.NOM_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_PROFIL : ' || OLD.NOM_PROFIL;
            ELSE
                COUPE = 1;
        NATURE = 'DROITS';
        D = 'suppression : ' || D;
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_PROFIL',
        IIF(DELETING, OLD.NOM_PROFIL, NEW.NOM_PROFIL),
        NULL, :D, NULL);
END^

CREATE TRIGGER TB_PROFIL_TABLE_TRACE FOR TB_PROFIL_TABLE ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(NEW.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_TABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_TABLE : ' || CAST(NEW.CODE_TABLE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.LIRE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'LIRE : ' || NEW.LIRE;
            ELSE
                COUPE = 1;
        IF (NEW.ECRIRE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ECRIRE : ' || NEW.ECRIRE;
            ELSE
                COUPE = 1;
        NATURE = 'DROITS';
        D = 'création : ' || D;
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_PROFIL IS DISTINCT FROM NEW.CODE_PROFIL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || COALESCE(CAST(OLD.CODE_PROFIL AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_PROFIL AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_TABLE IS DISTINCT FROM NEW.CODE_TABLE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_TABLE : ' || COALESCE(CAST(OLD.CODE_TABLE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_TABLE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.LIRE IS DISTINCT FROM NEW.LIRE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'LIRE : ' || COALESCE(OLD.LIRE, '(vide)') || ' → ' || COALESCE(NEW.LIRE, '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.ECRIRE IS DISTINCT FROM NEW.ECRIRE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ECRIRE : ' || COALESCE(OLD.ECRIRE, '(vide)') || ' → ' || COALESCE(NEW.ECRIRE, '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        NATURE = 'DROITS';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(OLD.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_TABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_TABLE : ' || CAST(OLD.CODE_TABLE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.LIRE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'LIRE : ' || OLD.LIRE;
            ELSE
                COUPE = 1;
        IF (OLD.ECRIRE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'ECRIRE : ' || OLD.ECRIRE;
            ELSE
                COUPE = 1;
        NATURE = 'DROITS';
        D = 'suppression : ' || D;
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_PROFIL_TABLE',
        IIF(DELETING, CAST(OLD.CODE_PROFIL AS VARCHAR(40)) || '/' || CAST(OLD.CODE_TABLE AS VARCHAR(40)), CAST(NEW.CODE_PROFIL AS VARCHAR(40)) || '/' || CAST(NEW.CODE_TABLE AS VARCHAR(40))),
        NULL, :D, NULL);
END^

CREATE TRIGGER TB_UTILISATEUR_PROFIL_TRACE FOR TB_UTILISATEUR_PROFIL ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(NEW.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        NATURE = 'DROITS';
        D = 'création : ' || D;
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_UTILISATEUR IS DISTINCT FROM NEW.CODE_UTILISATEUR) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || COALESCE(CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PROFIL IS DISTINCT FROM NEW.CODE_PROFIL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || COALESCE(CAST(OLD.CODE_PROFIL AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_PROFIL AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        NATURE = 'DROITS';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_UTILISATEUR IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_UTILISATEUR : ' || CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.CODE_PROFIL IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_PROFIL : ' || CAST(OLD.CODE_PROFIL AS VARCHAR(40));
            ELSE
                COUPE = 1;
        NATURE = 'DROITS';
        D = 'suppression : ' || D;
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_UTILISATEUR_PROFIL',
        IIF(DELETING, CAST(OLD.CODE_UTILISATEUR AS VARCHAR(40)) || '/' || CAST(OLD.CODE_PROFIL AS VARCHAR(40)), CAST(NEW.CODE_UTILISATEUR AS VARCHAR(40)) || '/' || CAST(NEW.CODE_PROFIL AS VARCHAR(40))),
        NULL, :D, NULL);
END^

CREATE TRIGGER TB_TABLES_TRACE FOR TB_TABLES ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 20 AS
DECLARE VARIABLE D VARCHAR(4000) = '';
DECLARE VARIABLE COUPE SMALLINT = 0;
DECLARE VARIABLE NATURE VARCHAR(16);
BEGIN
    IF (INSERTING) THEN
    BEGIN
        IF (NEW.CODE_TABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_TABLE : ' || CAST(NEW.CODE_TABLE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (NEW.NOM_TABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_TABLE : ' || NEW.NOM_TABLE;
            ELSE
                COUPE = 1;
        NATURE = 'CREATION';
    END
    ELSE IF (UPDATING) THEN
    BEGIN
        IF (OLD.CODE_TABLE IS DISTINCT FROM NEW.CODE_TABLE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_TABLE : ' || COALESCE(CAST(OLD.CODE_TABLE AS VARCHAR(40)), '(vide)') || ' → ' || COALESCE(CAST(NEW.CODE_TABLE AS VARCHAR(40)), '(vide)');
            ELSE
                COUPE = 1;
        IF (OLD.NOM_TABLE IS DISTINCT FROM NEW.NOM_TABLE) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_TABLE : ' || COALESCE(OLD.NOM_TABLE, '(vide)') || ' → ' || COALESCE(NEW.NOM_TABLE, '(vide)');
            ELSE
                COUPE = 1;
        IF (D = '') THEN
            EXIT;
        NATURE = 'MODIFICATION';
    END
    ELSE
    BEGIN
        IF (OLD.CODE_TABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'CODE_TABLE : ' || CAST(OLD.CODE_TABLE AS VARCHAR(40));
            ELSE
                COUPE = 1;
        IF (OLD.NOM_TABLE IS NOT NULL) THEN
            IF (CHAR_LENGTH(D) < 3500) THEN
                D = IIF(D = '', '', D || ' ; ') || 'NOM_TABLE : ' || OLD.NOM_TABLE;
            ELSE
                COUPE = 1;
        NATURE = 'SUPPRESSION';
    END
    IF (COUPE = 1) THEN
        D = D || ' ; …';
    EXECUTE PROCEDURE P_JOURNAL_ECRIRE(:NATURE, 'TB_TABLES',
        IIF(DELETING, CAST(OLD.CODE_TABLE AS VARCHAR(40)), CAST(NEW.CODE_TABLE AS VARCHAR(40))),
        NULL, :D, NULL);
END^


SET TERM ; ^

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (8);
