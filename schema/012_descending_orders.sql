-- Version 12: a window that finds a row counts the rows before it by walking its order
-- backwards from the row, and stops after a screen's worth. Without a descending index the
-- server sorted every row before the one found instead: seconds for a patient's file among a
-- million (its order is the patient's code), or a bill among millions (the order of their
-- consultations).

CREATE DESCENDING INDEX IDX_PATIENT_CODE_DESC ON TB_PATIENT (CODE_PATIENT);
CREATE DESCENDING INDEX IDX_SUIVI_REG_CONSULTATION_DESC ON TB_SUIVI_REG (CODE_CONSULTATION,
    CODE_SUIVI_REG);

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (12);
