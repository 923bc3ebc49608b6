-- Version 15: the number of patients, and how many come before a registration number, kept by
-- the database. Counting a million patients took more than half a second of the server's
-- time, and the place of the patient shown as long again; the front desk asked for both at
-- each selection, and they held up every other reading meanwhile.
--
-- TB_TOTAUX_PATIENT holds, per block of a thousand registration numbers (CODE_PATIENT_INT
-- divided by 1000), how many patients it holds. As for the payments' totals, the trigger adds
-- a row per change instead of updating the block's row, so that two workstations registering
-- patients never wait on each other; P_TOTAUX_PATIENT_TASSER merges each block's rows into
-- one, removing only the rows it added up.

CREATE TABLE TB_TOTAUX_PATIENT (
    TRANCHE INTEGER,
    NOMBRE  INTEGER NOT NULL
);
CREATE INDEX IDX_TOTAUX_PATIENT_TRANCHE ON TB_TOTAUX_PATIENT (TRANCHE);

INSERT INTO TB_TOTAUX_PATIENT (TRANCHE, NOMBRE)
SELECT CODE_PATIENT_INT / 1000, COUNT(*) FROM TB_PATIENT GROUP BY 1;

SET TERM ^ ;

CREATE TRIGGER TB_PATIENT_TOTAUX FOR TB_PATIENT ACTIVE
AFTER INSERT OR UPDATE OR DELETE POSITION 6 AS
BEGIN
    IF (UPDATING) THEN
        IF (NEW.CODE_PATIENT_INT IS NOT DISTINCT FROM OLD.CODE_PATIENT_INT) THEN
            EXIT;
    IF (NOT INSERTING) THEN
        INSERT INTO TB_TOTAUX_PATIENT (TRANCHE, NOMBRE) VALUES (OLD.CODE_PATIENT_INT / 1000, -1);
    IF (NOT DELETING) THEN
        INSERT INTO TB_TOTAUX_PATIENT (TRANCHE, NOMBRE) VALUES (NEW.CODE_PATIENT_INT / 1000, 1);
END^

-- Each row is added up and deleted through the cursor that read it: a row committed by
-- another workstation after the cursor opened is neither counted nor deleted.
CREATE PROCEDURE P_TOTAUX_PATIENT_TASSER AS
DECLARE VARIABLE TRANCHE INTEGER;
DECLARE VARIABLE N INTEGER;
DECLARE VARIABLE SOMME INTEGER;
BEGIN
    FOR SELECT TRANCHE FROM TB_TOTAUX_PATIENT GROUP BY TRANCHE HAVING COUNT(*) > 1
        INTO :TRANCHE DO
    BEGIN
        SOMME = 0;
        FOR SELECT NOMBRE FROM TB_TOTAUX_PATIENT WHERE TRANCHE IS NOT DISTINCT FROM :TRANCHE
            INTO :N AS CURSOR LIGNE DO
        BEGIN
            SOMME = SOMME + N;
            DELETE FROM TB_TOTAUX_PATIENT WHERE CURRENT OF LIGNE;
        END
        IF (SOMME <> 0) THEN
            INSERT INTO TB_TOTAUX_PATIENT (TRANCHE, NOMBRE) VALUES (:TRANCHE, :SOMME);
    END
END^

SET TERM ; ^

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (15);
