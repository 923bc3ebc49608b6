-- Version 3: the profiles' rights are enforced from now on. The secretary's front desk has
-- always opened the consultation, the prescription, the analyses and the medicines it needs
-- for them; her profile keeps them. A right that someone already changed stays as it is.

UPDATE TB_PROFIL_TABLE SET LIRE = 'O', ECRIRE = 'O'
WHERE CODE_TABLE IN (3, 4, 6, 8) AND LIRE = 'N' AND ECRIRE = 'N'
  AND CODE_PROFIL IN (SELECT CODE_PROFIL FROM TB_PROFIL WHERE NOM_PROFIL = 'SECRETAIRE');

INSERT INTO TB_VERSION_SCHEMA (VERSION) VALUES (3);
