-- Version 2: the front desks' waiting lists follow each other. The database announces every
-- change of the waiting room, as it does for patients and consultations; the four older
-- events keep their names and meaning.

SET TERM ^ ;

CREATE TRIGGER TB_SALLE_ATTENTE_EVENT FOR TB_SALLE_ATTENTE ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 10 AS
BEGIN
    POST_EVENT 'SALLE_ATTENTE';
END^

SET TERM ; ^

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (2);
