-- Version 13: the rows of one master in the order of their key (a bill's lines, a visit's
-- prescriptions, a patient's visits and bills). A screen of them read without such an index
-- walked the key's index of the whole table, skipping other masters' rows, up to the last one
-- of this master: near a tenth of a second for a recent bill among millions. With the master
-- first and the key after it, the walk starts and stops at the master's rows.

CREATE INDEX IDX_REGLEMENT_SUIVI ON TB_REGLEMENT (CODE_SUIVI_REG, CODE_REGLEMENT);
CREATE INDEX IDX_ORDONNANCE_CONSULTATION ON TB_ORDONNANCE (CODE_CONSULTATION, CODE_ORDONNANCE);
CREATE INDEX IDX_CONSULTATION_PATIENT ON TB_CONSULTATION (CODE_PATIENT, CODE_CONSULTATION);
-- The consultation window's order, both ways: it opens on the patient's latest visit, and a
-- chronic patient's hundreds of visits are otherwise sorted whole at each read.
CREATE INDEX IDX_CONSULTATION_PATIENT_DATE ON TB_CONSULTATION (CODE_PATIENT, DATE_CONSULTATION,
    CODE_CONSULTATION);
CREATE DESCENDING INDEX IDX_CONSULTATION_PATIENT_DATE_D ON TB_CONSULTATION (CODE_PATIENT,
    DATE_CONSULTATION, CODE_CONSULTATION);
CREATE INDEX IDX_SUIVI_REG_PATIENT ON TB_SUIVI_REG (CODE_PATIENT, CODE_SUIVI_REG);
CREATE INDEX IDX_RDV_CONSULTATION ON TB_RDV (CODE_CONSULTATION, CODE_RDV);
CREATE INDEX IDX_ANALYSES_CONSULTATION ON TB_ANALYSES (CODE_CONSULTATION, CODE_ANALYSE);

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (13);
