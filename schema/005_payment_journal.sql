-- Version 5: the journal of payments. A bill keeps its running VERSEMENT; every stored change
-- of it adds a row here with the difference, when the server saw it, who and which
-- workstation, and how the money came (the mode the workstation set just before, in the
-- context variable MODE_PAIEMENT of USER_SESSION; cash when none). The trigger writes it, so
-- no program can pay without a trace; no role may insert, change or delete a row.
-- The day's takings are the journal's rows of that day, not the bills dated that day.

CREATE GENERATOR GEN_TB_VERSEMENT_ID;

-- REPORT marks the opening rows of an upgrade: payments made before the journal existed,
-- dated their bill's day, whose mode and cashier nobody recorded.
CREATE TABLE TB_VERSEMENT (
    CODE_VERSEMENT BIGINT NOT NULL,
    CODE_SUIVI_REG BIGINT NOT NULL,
    DATE_VERSEMENT TIMESTAMP NOT NULL,
    MONTANT        NUMERIC(18, 4) NOT NULL,
    MODE_PAIEMENT  VARCHAR(10),
    UTILISATEUR    VARCHAR(31),
    POSTE          VARCHAR(255),
    CONNEXION      BIGINT,
    REPORT         SMALLINT DEFAULT 0 NOT NULL,
    CONSTRAINT PK_TB_VERSEMENT PRIMARY KEY (CODE_VERSEMENT),
    -- Money received keeps its bill: a paid bill cannot be deleted.
    CONSTRAINT FK_VERSEMENT_SUIVI FOREIGN KEY (CODE_SUIVI_REG)
        REFERENCES TB_SUIVI_REG (CODE_SUIVI_REG),
    CONSTRAINT CK_VERSEMENT_MODE CHECK (MODE_PAIEMENT IN ('ESPECES', 'CHEQUE', 'CARTE',
                                                          'VIREMENT')),
    CONSTRAINT CK_VERSEMENT_QUI CHECK (REPORT = 1 OR (MODE_PAIEMENT IS NOT NULL AND
                                                      UTILISATEUR IS NOT NULL))
);
CREATE INDEX IDX_VERSEMENT_DATE ON TB_VERSEMENT (DATE_VERSEMENT);

INSERT INTO TB_VERSEMENT (CODE_VERSEMENT, CODE_SUIVI_REG, DATE_VERSEMENT, MONTANT, REPORT)
SELECT GEN_ID(GEN_TB_VERSEMENT_ID, 1), CODE_SUIVI_REG,
       CAST(COALESCE(DATE_REGLEMENT, CURRENT_DATE) AS TIMESTAMP),
       CAST(VERSEMENT AS NUMERIC(18, 4)), 1
FROM TB_SUIVI_REG
WHERE CAST(COALESCE(VERSEMENT, 0) AS NUMERIC(18, 4)) <> 0
ORDER BY CODE_SUIVI_REG;

SET TERM ^ ;

-- The amounts are compared as the four-decimal figures they are: a DOUBLE difference would
-- journal 0.19999999999999998 for 0.3 - 0.1. The mode is used once: whatever the next store
-- of a bill, it takes the mode away, so a later change never inherits a stale one. On a
-- served database the connected account is the user; on the embedded engine the login is
-- shared and the user is the one the login wrote into this connection's TB_INFO_PC row.
CREATE TRIGGER TB_SUIVI_REG_JOURNAL FOR TB_SUIVI_REG ACTIVE
AFTER INSERT OR UPDATE POSITION 5 AS
DECLARE VARIABLE DIFFERENCE NUMERIC(18, 4);
DECLARE VARIABLE MODE VARCHAR(10);
DECLARE VARIABLE QUI VARCHAR(31);
BEGIN
    MODE = COALESCE(RDB$GET_CONTEXT('USER_SESSION', 'MODE_PAIEMENT'), 'ESPECES');
    RDB$SET_CONTEXT('USER_SESSION', 'MODE_PAIEMENT', NULL);
    DIFFERENCE = CAST(COALESCE(NEW.VERSEMENT, 0) AS NUMERIC(18, 4));
    IF (UPDATING) THEN
        DIFFERENCE = DIFFERENCE - CAST(COALESCE(OLD.VERSEMENT, 0) AS NUMERIC(18, 4));
    IF (DIFFERENCE <> 0) THEN
    BEGIN
        QUI = CURRENT_USER;
        IF (NOT EXISTS (SELECT 1 FROM TB_UTILISATEURS WHERE NOM_UTILISATEUR = CURRENT_USER)) THEN
            SELECT COALESCE(MAX(UTILISATEUR), CURRENT_USER) FROM TB_INFO_PC
            WHERE ID = RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')
            INTO :QUI;
        INSERT INTO TB_VERSEMENT (CODE_VERSEMENT, CODE_SUIVI_REG, DATE_VERSEMENT, MONTANT,
                                  MODE_PAIEMENT, UTILISATEUR, POSTE, CONNEXION, REPORT)
        VALUES (GEN_ID(GEN_TB_VERSEMENT_ID, 1), NEW.CODE_SUIVI_REG, CURRENT_TIMESTAMP,
                :DIFFERENCE, :MODE, :QUI,
                COALESCE(RDB$GET_CONTEXT('SYSTEM', 'CLIENT_HOST'),
                         RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), 'LOCAL'),
                CURRENT_CONNECTION, 0);
    END
END^

SET TERM ; ^

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (5);
