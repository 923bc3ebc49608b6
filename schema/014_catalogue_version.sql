-- Version 14: a sign that the medicines catalogue changed. The prescription editor offers
-- every name of a catalogue of tens of thousands; reading them at each opening took most of
-- its time, and each workstation keeps them for its session instead, read again once the
-- catalogue has changed.
--
-- Each transaction that changes TB_DCI leaves one row here, numbered by a generator (a number
-- that a restore does not hand out again). The rows appear at commit and are never removed:
-- their count and highest number change with every committed change of the catalogue, in
-- whatever order the workstations commit, and are read in a moment from a table this small.

CREATE GENERATOR GEN_TB_DCI_VERSION_ID;

CREATE TABLE TB_DCI_VERSION (
    CODE_VERSION BIGINT NOT NULL,
    CONSTRAINT PK_TB_DCI_VERSION PRIMARY KEY (CODE_VERSION)
);

SET TERM ^ ;

-- UPDATE OR INSERT rather than trusting the context alone: a statement undone after the row
-- was written takes the row with it, and the transaction's next change writes it again.
CREATE TRIGGER TB_DCI_VERSION FOR TB_DCI ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
DECLARE VARIABLE CODE BIGINT;
BEGIN
    CODE = RDB$GET_CONTEXT('USER_TRANSACTION', 'TB_DCI_VERSION');
    IF (CODE IS NULL) THEN
    BEGIN
        CODE = GEN_ID(GEN_TB_DCI_VERSION_ID, 1);
        RDB$SET_CONTEXT('USER_TRANSACTION', 'TB_DCI_VERSION', CODE);
    END
    UPDATE OR INSERT INTO TB_DCI_VERSION (CODE_VERSION) VALUES (:CODE) MATCHING (CODE_VERSION);
END^

SET TERM ; ^

-- The catalogue as it stands counts as its first change.
INSERT INTO TB_DCI_VERSION (CODE_VERSION) VALUES (GEN_ID(GEN_TB_DCI_VERSION_ID, 1));

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (14);
