-- Version 7: the nightly backup leaves its trace in the database, and a workstation keeps
-- its own row of TB_INFO_PC only.
--
-- TB_SAUVEGARDE: one row per backup that a trial restore proved, written by vireon-admin
-- backup as the server's administrator; the administrator is warned when the last one is old.
-- No profile's role is given any right on it: ADMINISTRATEUR reads it through RDB$ADMIN.

CREATE GENERATOR GEN_TB_SAUVEGARDE_ID;

CREATE TABLE TB_SAUVEGARDE (
    CODE_SAUVEGARDE  INTEGER NOT NULL,
    DATE_SAUVEGARDE  TIMESTAMP NOT NULL,
    FICHIER          VARCHAR(1000) NOT NULL,
    LIGNES           BIGINT,
    CONSTRAINT PK_TB_SAUVEGARDE PRIMARY KEY (CODE_SAUVEGARDE)
);

CREATE DESCENDING INDEX IX_SAUVEGARDE_DATE ON TB_SAUVEGARDE (DATE_SAUVEGARDE);

-- The account that opened each connection: a login sees the attachments of its own account
-- only (MON$ATTACHMENTS), so that is whose dead rows it can tell apart.
ALTER TABLE TB_INFO_PC ADD COMPTE VARCHAR(31);

SET TERM ^ ;

-- The roles no longer change TB_INFO_PC directly: the login names its own row through this
-- procedure, which touches the row of the calling connection and no other.
CREATE PROCEDURE P_POSTE_UTILISATEUR (UTILISATEUR VARCHAR(30)) AS
BEGIN
    UPDATE TB_INFO_PC SET UTILISATEUR = :UTILISATEUR
    WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR') AND ATTACHMENT = CURRENT_CONNECTION;
END^

-- Rows of connections that ended without their disconnect trigger (a crash, a cut cable).
-- Only attachments the caller can see are judged: his account's, or every one for the
-- server's administrator, RDB$ADMIN and the database's owner. A live row is never taken.
CREATE PROCEDURE P_POSTES_DISPARUS AS
DECLARE VARIABLE TOUS SMALLINT;
BEGIN
    TOUS = 0;
    IF (CURRENT_USER = 'SYSDBA' OR CURRENT_ROLE = 'RDB$ADMIN' OR
        CURRENT_USER = (SELECT RDB$OWNER_NAME FROM RDB$RELATIONS
                        WHERE RDB$RELATION_NAME = 'TB_INFO_PC')) THEN
        TOUS = 1;
    DELETE FROM TB_INFO_PC I
    WHERE I.ATTACHMENT IS NOT NULL AND I.ATTACHMENT <> CURRENT_CONNECTION
      AND (:TOUS = 1 OR I.COMPTE = CURRENT_USER)
      AND NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS A
                      WHERE A.MON$ATTACHMENT_ID = I.ATTACHMENT);
END^

-- Kept trivial and silent: an error here would lock every workstation out. The clean-up runs
-- in a block of its own, so that its failure (two workstations clearing the same row) keeps
-- this connection's row.
CREATE OR ALTER TRIGGER TRG_INFO_PC_CONNECT ACTIVE ON CONNECT POSITION 0 AS
DECLARE VARIABLE NEW_ID INTEGER;
BEGIN
    NEW_ID = GEN_ID(GEN_TB_INFO_PC_ID, 1);
    INSERT INTO TB_INFO_PC (ID, ATTACHMENT, ADRESSE, DATE_CONNEXION, COMPTE)
    VALUES (:NEW_ID, CURRENT_CONNECTION, RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'),
            CURRENT_TIMESTAMP, CURRENT_USER);
    RDB$SET_CONTEXT('USER_SESSION', 'VALEUR', NEW_ID);
    BEGIN
        EXECUTE PROCEDURE P_POSTES_DISPARUS;
        WHEN ANY DO
        BEGIN
        END
    END
    WHEN ANY DO
    BEGIN
    END
END^

SET TERM ; ^

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (7);
