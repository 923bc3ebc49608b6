#pragma once

// The objectNames that the profiles' rights, the windows and the tests share. A right names
// the control it guards: spelt here once, a typo is a compile error rather than a control left
// unguarded. Each name is its own text.
#define VIREON_OBJECT_NAME(name) inline constexpr char name[] = #name

namespace names {

// --- the main window -------------------------------------------------------------------
VIREON_OBJECT_NAME(TabSheet_Patient);                  // page "FICHE PATIENT"
VIREON_OBJECT_NAME(TabSheet_Liste_Patient);            // page "LISTE DES PATIENTS"
VIREON_OBJECT_NAME(TabSheet_SalleAttente);             // page "GESTION DES RENDEZ-VOUS"
VIREON_OBJECT_NAME(TabSheet_Reg);                      // page "GESTION DES REGLEMENTS"
VIREON_OBJECT_NAME(dxBarLargeButton_Liste_Patient);    // ribbon "Liste des patients"
VIREON_OBJECT_NAME(dxBarLargeButton_Liste_Medicament); // ribbon "Liste des médicaments"
VIREON_OBJECT_NAME(dxBarButton2);                      // ribbon "Gestion des médecins"
VIREON_OBJECT_NAME(dxBarButton_ADM);                   // ribbon "Gestion des utilisateurs"
VIREON_OBJECT_NAME(dxBarButton_Journal);               // ribbon "Journal des accès"
VIREON_OBJECT_NAME(RzSizePanel2);                      // the side panel of the waiting list
VIREON_OBJECT_NAME(RzTB_RDV);                          // the list page's appointment bar
VIREON_OBJECT_NAME(act_Rechercher);                    // "Nom patient"
VIREON_OBJECT_NAME(act_ExamenClinique);                // "Examen Clinique (F1)"
VIREON_OBJECT_NAME(act_DossierPatient);                // "Dossier Patient (F2)"
VIREON_OBJECT_NAME(act_Reglement);                     // "Réglement"

// --- the consultation window -----------------------------------------------------------
VIREON_OBJECT_NAME(RzGroupBox_Traitement); // "Traitement": the prescription grid
VIREON_OBJECT_NAME(cxButton_RDV);          // "Rendez-vous"
VIREON_OBJECT_NAME(cxButton_Analyses);     // "Analyses"
VIREON_OBJECT_NAME(btnReglement);          // "Réglement"

// --- windows, by their class ------------------------------------------------------------
VIREON_OBJECT_NAME(Tfm_Auscultation);     // "Auscultation"
VIREON_OBJECT_NAME(Tfm_Ordonnance);       // the prescription editor
VIREON_OBJECT_NAME(Tfm_Print_Ordonnance); // the prescription printout
VIREON_OBJECT_NAME(Tfm_RendezVous);       // the follow-up appointment
VIREON_OBJECT_NAME(Tfm_Analyses);         // the lab analyses
VIREON_OBJECT_NAME(Tfm_Reglement);        // the bill of a consultation
VIREON_OBJECT_NAME(Tfm_Medicaments);      // the medicines catalogue
VIREON_OBJECT_NAME(Tfm_Medecin);          // "Interface Médecin"
VIREON_OBJECT_NAME(TfmUSER);              // "GESTION DES UTILISATEURS"
VIREON_OBJECT_NAME(Tfm_Journal_Acces);    // "Journal des accès"

} // namespace names

#undef VIREON_OBJECT_NAME
