-- Version 11: the billing window opened from the payments list reads the bills in the order
-- of their consultations. Without an index in that order the server sorted every bill of
-- the practice before showing the first screen: at millions of bills, longer than a window
-- waits. With it the first screen is read through the index.

CREATE INDEX IDX_SUIVI_REG_CONSULTATION ON TB_SUIVI_REG (CODE_CONSULTATION, CODE_SUIVI_REG);

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (11);
