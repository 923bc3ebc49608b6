/*
 * Turns a refusal from the Firebird server, given as its SQLCODE and message text, into one French
 * sentence for the practice's windows. translate asks sentenceFor, which first checks texts about
 * server accounts and owner-only actions whatever the code, then picks a helper by SQLCODE. Each
 * helper pulls a constraint, column, table or value name out of the message with a
 * case-insensitive pattern and looks it up in one of the constant tables, with a general sentence
 * when nothing matches. Codes that are not numbers, or not among those handled, go to connection.
 * install hands translate and columnLabel to the db layer.
 */
#include "data/Refusals.h"

#include "db/Sql.h"

#include <QRegularExpression>

namespace Refusals {

namespace {

// A column as the windows label it.
struct Column {
    // The database's name, compared exactly and case-sensitively by lookUp.
    const char* name;
    // UTF-8 text returned as is: a label in kColumns, a phrase with its article in kTables, a
    // whole sentence in kKeys.
    const char* label;
};

// Labels for the columns the windows show; a column not listed still gets a readable label from
// columnLabel's fallback.
constexpr Column kColumns[] = {
    {"CODE_PATIENT", "Code patient"},
    {"NOM_PATIENT", "Nom"},
    {"PRENOM_PATIENT", "Prénom"},
    {"SEXE", "Sexe"},
    {"PROFESSION", "Profession"},
    {"ADRESSE", "Adresse"},
    {"DATE_NAISSANCE", "Date de naissance"},
    {"PORTABLE", "Portable"},
    {"NUM_SECURITE_SOCIAL", "N° sécurité sociale"},
    {"EMAIL", "E-mail"},
    {"FUMEUR", "Fumeur"},
    {"PATHOLOGIE", "Pathologie"},
    {"CIVILITE", "Civilité"},
    {"ALLERGIE", "Allergie"},
    {"ANTECEDENT_FAMILIAUX", "Antécédents familiaux"},
    {"ANTECEDENT_CHIRURGICAUX", "Antécédents chirurgicaux"},
    {"ANTECEDENT_MEDICAUX", "Antécédents médicaux"},
    {"AUTRES_ANTECEDENTS", "Autres antécédents"},
    {"NOM_MEDECIN", "Nom du médecin"},
    {"PRENOM_MEDECIN", "Prénom du médecin"},
    {"SPECIALITE", "Spécialité"},
    {"MOTIFS_CONSULTATION", "Motifs de la consultation"},
    {"DIAGNOSTIC_MEDICAL", "Diagnostic"},
    {"NOM_MEDICAMENT", "Médicament"},
    {"NOM_COMMERCIAL", "Nom commercial"},
    {"POSOLOGIE", "Posologie"},
    {"DESIGNATION", "Désignation"},
    {"NOM_UTILISATEUR", "Nom d'utilisateur"},
    {"JOUR_VISITE", "Date de visite"},
    {"HEURE_VISITE", "Heure de visite"},
    {"NOTE", "Observation"},
};

// A table as the practice speaks of its rows.
constexpr Column kTables[] = {
    {"TB_PATIENT", "les fiches des patients"},
    {"TB_CONSULTATION", "les consultations"},
    {"TB_ORDONNANCE", "les ordonnances"},
    {"TB_LISTE_MEDICAMENT", "les ordonnances"},
    {"TB_DCI", "la liste des médicaments"},
    {"TB_RDV", "les rendez-vous"},
    {"TB_ANALYSES", "les analyses"},
    {"TB_SALLE_ATTENTE", "la salle d'attente"},
    {"TB_SUIVI_REG", "les règlements"},
    {"TB_REGLEMENT", "les règlements"},
    {"TB_FACTURE_REGLEE", "les factures"},
    {"TB_MEDECIN", "la liste des médecins"},
    {"TB_UTILISATEURS", "les utilisateurs"},
    {"TB_PROFIL", "les profils"},
    {"TB_PROFIL_TABLE", "les droits d'accès"},
    {"TB_UTILISATEUR_PROFIL", "les utilisateurs"},
    {"TB_VERSEMENT", "le journal de caisse"},
    {"TB_JOURNAL", "le journal des accès"},
    {"TB_TOTAUX_REG", "les règlements"},
    {"TB_DCI_VERSION", "la liste des médicaments"},
    {"TB_TOTAUX_PATIENT", "les fiches des patients"},
};

// What a foreign key means in both directions: a row that names a missing one, and a row that
// cannot go because others name it. Empty where the database cascades instead of refusing.
struct Reference {
    // The constraint name exactly as Firebird quotes it in the message.
    const char* constraint;
    // Said when the row names a row that does not exist; an empty string makes foreignKey fall
    // through to its general sentence.
    const char* missing;
    // Said when the row cannot be deleted because others name it; an empty string falls through
    // the same way.
    const char* inUse;
};

// Constraint names here are all different, so foreignKey finds at most one entry, and a message
// without a quoted constraint matches none.
constexpr Reference kReferences[] = {
    {"FK_SALLE_ATTENTE_PATIENT",
     "La fiche de ce patient n'est pas enregistrée : enregistrez-la avant de l'inscrire en "
     "salle d'attente",
     ""},
    {"FK_CONSULTATION_PATIENT",
     "La fiche de ce patient n'existe pas ou plus : la consultation ne peut pas être enregistrée",
     "Ce patient a des consultations : sa fiche ne peut pas être supprimée"},
    {"FK_CONSULTATION_MEDECIN", "Ce médecin n'est pas dans la liste des médecins",
     "Ce médecin a des consultations : il ne peut pas être supprimé"},
    {"FK_ORDONNANCE_CONSULTATION",
     "Cette consultation n'existe plus : l'ordonnance ne peut pas être enregistrée",
     "Cette consultation a des ordonnances : elle ne peut pas être supprimée"},
    {"FK_ORDONNANCE_MEDECIN", "Ce médecin n'est pas dans la liste des médecins",
     "Ce médecin a signé des ordonnances : il ne peut pas être supprimé"},
    {"FK_LISTE_ORDONNANCE",
     "Cette ordonnance n'existe plus : le médicament ne peut pas y être ajouté", ""},
    {"FK_RDV_PATIENT",
     "La fiche de ce patient n'existe pas ou plus : le rendez-vous ne peut pas "
     "être enregistré",
     "Ce patient a des rendez-vous : sa fiche ne peut pas être supprimée"},
    {"FK_RDV_MEDECIN", "Ce médecin n'est pas dans la liste des médecins",
     "Ce médecin a des rendez-vous : il ne peut pas être supprimé"},
    {"FK_RDV_CONSULTATION",
     "Cette consultation n'existe plus : le rendez-vous ne peut pas être enregistré",
     "Cette consultation a un rendez-vous : elle ne peut pas être supprimée"},
    {"FK_ANALYSES_CONSULTATION",
     "Cette consultation n'existe plus : les analyses ne peuvent pas être enregistrées",
     "Cette consultation a des analyses : elle ne peut pas être supprimée"},
    {"FK_SUIVI_REG_CONSULTATION",
     "Cette consultation n'existe plus : le règlement ne peut pas être enregistré",
     "Cette consultation a un règlement : elle ne peut pas être supprimée"},
    {"FK_SUIVI_REG_PATIENT",
     "La fiche de ce patient n'existe pas ou plus : le règlement ne peut pas être enregistré",
     "Ce patient a des règlements : sa fiche ne peut pas être supprimée"},
    {"FK_REGLEMENT_SUIVI", "Ce règlement n'existe plus : la ligne ne peut pas être enregistrée",
     ""},
    {"FK_REGLEMENT_PATIENT",
     "La fiche de ce patient n'existe pas ou plus : le règlement ne peut pas être enregistré",
     "Ce patient a des règlements : sa fiche ne peut pas être supprimée"},
    {"FK_REGLEMENT_CONSULTATION",
     "Cette consultation n'existe plus : le règlement ne peut pas être enregistré",
     "Cette consultation a un règlement : elle ne peut pas être supprimée"},
    {"FK_FACTURE_PATIENT",
     "La fiche de ce patient n'existe pas ou plus : la facture ne peut pas être enregistrée",
     "Ce patient a des factures : sa fiche ne peut pas être supprimée"},
    {"FK_FACTURE_CONSULTATION",
     "Cette consultation n'existe plus : la facture ne peut pas être enregistrée",
     "Cette consultation a une facture : elle ne peut pas être supprimée"},
    {"FK_UTILISATEURS_PROFIL", "Ce profil n'existe pas",
     "Des utilisateurs ont ce profil : il ne peut pas être supprimé"},
    {"FK_USER_PROFIL_USER", "Cet utilisateur n'existe pas ou plus", ""},
    {"FK_USER_PROFIL_PROFIL", "Ce profil n'existe pas", ""},
    {"FK_PROFIL_TABLE_PROFIL", "Ce profil n'existe pas", ""},
    {"FK_PROFIL_TABLE_TABLE", "Ces données ne sont pas connues de la gestion des droits", ""},
    {"FK_VERSEMENT_SUIVI", "",
     "Ce règlement a des versements au journal de caisse : il ne peut pas être supprimé"},
};

// Keys whose duplicate the user can cause, in the words of the window that stores them.
constexpr Column kKeys[] = {
    {"PK_TB_PATIENT", "Un autre patient porte déjà ce code : il a sans doute été enregistré "
                      "entre-temps sur un autre poste"},
    {"IDX_PATIENT_CODE_INT", "Un patient porte déjà ce numéro d'enregistrement"},
    {"PK_TB_MEDECIN", "Un médecin porte déjà ce code"},
    {"PK_TB_DCI", "Ce médicament est déjà dans la liste"},
    {"UQ_UTILISATEURS_NOM", "Ce nom d'utilisateur existe déjà"},
    {"PK_TB_PROFIL", "Ce profil existe déjà"},
    {"PK_TB_PROFIL_TABLE", "Les droits de ce profil sur ces données existent déjà"},
};

// Linear scan with an exact match; an empty result means "not listed", which works only because no
// entry has an empty label.
template <std::size_t N> QString lookUp(const Column (&table)[N], const QString& name) {
    for (const Column& entry : table)
        if (name == QLatin1String(entry.name))
            return QString::fromUtf8(entry.label);
    return {};
}

// Used for both duplicate values and validation errors, and given to the db layer to name fields.
QString columnLabel(const QString& column) {
    const QString label = lookUp(kColumns, column);
    if (!label.isEmpty())
        return label;
    // Fallback for unlisted columns: "NUM_DOSSIER" becomes "num dossier", then "Num dossier" once
    // the first letter is raised.
    QString words = column.toLower().replace('_', ' ');
    if (!words.isEmpty())
        words[0] = words[0].toUpper();
    return words;
}

// "TB_RDV" gives "les rendez-vous"; any unlisted table, or an empty name, gives "ces données".
QString tableWords(const QString& table) {
    const QString words = lookUp(kTables, table);
    return words.isEmpty() ? QStringLiteral("ces données") : words;
}

// Builds the expression on each call and matches case-insensitively. No match and an empty capture
// both give an empty string, so callers treat either as "not found".
QString captured(const QString& message, const char* pattern, int group = 1) {
    const QRegularExpressionMatch match =
        QRegularExpression(QLatin1String(pattern), QRegularExpression::CaseInsensitiveOption)
            .match(message);
    return match.hasMatch() ? match.captured(group) : QString();
}

// Which sentence of the entry is used depends on whether the text says "references are present",
// i.e. the row is still named by others. Deleting a patient refused by FK_CONSULTATION_PATIENT
// gives "Ce patient a des consultations : sa fiche ne peut pas être supprimée".
QString foreignKey(const QString& message) {
    const QString constraint = captured(message, R"re(FOREIGN KEY constraint "([^"]+)")re");
    const bool inUse =
        message.contains(QLatin1String("references are present"), Qt::CaseInsensitive);
    for (const Reference& entry : kReferences) {
        if (constraint != QLatin1String(entry.constraint))
            continue;
        const char* sentence = inUse ? entry.inUse : entry.missing;
        // An empty sentence, for example the in-use side of FK_LISTE_ORDONNANCE, keeps looping and
        // ends at the general sentence below.
        if (*sentence)
            return QString::fromUtf8(sentence);
    }
    return inUse ? QStringLiteral("Cet enregistrement est utilisé par d'autres données : il ne "
                                  "peut pas être supprimé")
                 : QStringLiteral("Cet enregistrement fait référence à des données qui "
                                  "n'existent pas ou plus");
}

// The first pattern matches both "PRIMARY KEY constraint" and "UNIQUE KEY constraint"; the unique
// index form is only tried when neither appears.
QString duplicate(const QString& message) {
    QString constraint = captured(message, R"re(KEY constraint "([^"]+)")re");
    if (constraint.isEmpty())
        constraint = captured(message, R"re(unique index "([^"]+)")re");
    const QString sentence = lookUp(kKeys, constraint);
    if (!sentence.isEmpty())
        return sentence;
    // With no listed key, the column and value come from the key text: ("EMAIL" = 'x@y') gives
    // EMAIL and x@y, so the sentence reads La valeur « x@y » de « E-mail » existe déjà. The quotes
    // around the value are optional, so a number such as = 12) gives 12.
    const QString column = captured(message, R"re(key value is \("([^"]+)")re");
    const QString value = captured(message, R"re(key value is \("[^"]+" = '?(.*?)'?\))re");
    // Without a column the value is not used either.
    if (column.isEmpty())
        return QStringLiteral("Cet enregistrement existe déjà");
    return QStringLiteral("La valeur « %1 » de « %2 » existe déjà").arg(value, columnLabel(column));
}

// Reads the column from table."COLUMN" in a validation error; without it the result is empty and
// translate gives its general sentence.
QString invalidValue(const QString& message) {
    const QString column =
        captured(message, R"re(validation error for column "[^"]*"\."([^"]+)")re");
    if (column.isEmpty())
        return {};
    const QString value = captured(message, R"re(, value "(.*)")re");
    // Firebird writes a missing value as *** null ***, which becomes a sentence asking for the
    // field to be filled in instead of quoting that text.
    if (value == QLatin1String("*** null ***"))
        return QStringLiteral("Le champ « %1 » doit être renseigné").arg(columnLabel(column));
    return QStringLiteral("La valeur « %1 » n'est pas acceptée pour « %2 »")
        .arg(value, columnLabel(column));
}

// Checked in order: text too long, then number too large, then division by zero; anything else is
// empty so translate falls back.
QString overflow(const QString& message) {
    if (message.contains(QLatin1String("string right truncation"), Qt::CaseInsensitive)) {
        // "expected length 30" adds "(30 caractères au plus)"; without a length the sentence stays
        // general.
        const QString expected = captured(message, R"re(expected length (\d+))re");
        if (expected.isEmpty())
            return QStringLiteral("Un texte saisi est trop long pour son champ");
        return QStringLiteral("Un texte saisi est trop long pour son champ (%1 caractères au plus)")
            .arg(expected);
    }
    if (message.contains(QLatin1String("out of range"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("numeric overflow"), Qt::CaseInsensitive))
        return QStringLiteral("Un nombre saisi est trop grand pour son champ");
    if (message.contains(QLatin1String("divide by zero"), Qt::CaseInsensitive))
        return QStringLiteral("Un calcul a divisé par zéro");
    return {};
}

QString permission(const QString& message) {
    // The operation word decides the verb: SELECT means reading, every other operation is written
    // as modifying.
    const QString operation = captured(message, R"re(no permission for (\w+) access)re");
    if (operation.isEmpty())
        return {};
    // The object's name may be quoted or not; a name not captured or not in kTables becomes "ces
    // données".
    const QString object =
        captured(message, R"re(access to (?:TABLE|VIEW|PROCEDURE|COLUMN) "?([A-Z0-9_$]+))re");
    const bool reading = operation.compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0;
    return QStringLiteral("Votre profil n'a pas le droit %1 %2")
        .arg(reading ? QStringLiteral("de lire") : QStringLiteral("de modifier"),
             tableWords(object));
}

// The server's accounts and roles: only an administrator manages them, and the server says
// so in terms of its own tables, or as a missing account (it shows anyone else his own only).
QString accounts(const QString& message) {
    // The account name stops at a quote, a space or a period, so a trailing period in the message
    // is left out.
    const QString user = captured(message, R"re(record not found for user: ?"?([^"\s.]+))re");
    if (!user.isEmpty())
        return QStringLiteral("Le serveur ne trouve pas le compte %1 : il n'existe pas, ou seul "
                              "un administrateur peut le changer")
            .arg(user);
    // Any of these three texts, whatever the SQLCODE, means the action on accounts or roles needs
    // an administrator.
    if (message.contains(QLatin1String("PLG$"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("is not a member of SQL role"), Qt::CaseInsensitive) ||
        message.contains(QLatin1String("can use GRANTED BY clause"), Qt::CaseInsensitive))
        return QStringLiteral("Seul un administrateur peut créer, changer ou supprimer les "
                              "comptes du serveur");
    return {};
}

// What only the server's administrator or the database's owner may do: a backup's quiet
// attachment, dropping or replacing a database.
QString ownersOnly(const QString& message) {
    // Checked before the SQLCODE switch, so this sentence wins even if the code would send the
    // message to permission.
    if (message.contains(QLatin1String("must be either SYSDBA or owner of the database"),
                         Qt::CaseInsensitive) ||
        message.contains(QLatin1String("no permission for DROP access to DATABASE"),
                         Qt::CaseInsensitive))
        return QStringLiteral("Seuls l'administrateur du serveur et le propriétaire de la base "
                              "peuvent faire cela");
    return {};
}

// Failures of the connection itself, told apart by their text: Firebird gives most of them
// one SQLCODE.
QString connection(const QString& message) {
    // Each of these texts means the link to the server is gone, and all give the db layer's own
    // lost-connection sentence.
    static const char* const kLost[] = {
        "connection shutdown", "Error reading data from the connection",
        "Error writing data to the connection", "invalid database handle", "connection lost"};
    for (const char* text : kLost)
        if (message.contains(QLatin1String(text), Qt::CaseInsensitive))
            return db::lostConnectionMessage();
    if (message.contains(QLatin1String("user name and password are not defined"),
                         Qt::CaseInsensitive))
        return QStringLiteral("Le serveur de base de données refuse ce nom d'utilisateur ou ce "
                              "mot de passe");
    if (message.contains(QLatin1String("Unable to complete network request"), Qt::CaseInsensitive))
        return QStringLiteral("Le serveur de base de données ne répond pas : vérifiez qu'il est "
                              "démarré et que le réseau fonctionne");
    // Needs both texts: an I/O error while opening the database file; the file's name is quoted in
    // the sentence when the message gives it.
    if (message.contains(QLatin1String("I/O error"), Qt::CaseInsensitive) &&
        message.contains(QLatin1String("open"), Qt::CaseInsensitive)) {
        const QString file = captured(message, R"re(for file "([^"]+)")re");
        return file.isEmpty()
                   ? QStringLiteral("Le fichier de la base de données est introuvable ou "
                                    "inaccessible")
                   : QStringLiteral("Le fichier de la base de données « %1 » est introuvable ou "
                                    "inaccessible")
                         .arg(file);
    }
    return {};
}

// Declared ahead so translate, defined outside the anonymous namespace, can call it; its body
// comes after translate.
QString sentenceFor(const QString& sqlCode, const QString& message);

} // namespace

// Both are plain functions taking and returning QString, so they are handed over as function
// pointers.
void install() {
    db::setRefusalTranslator(&translate);
    db::setFieldLabeler(&columnLabel);
}

QString translate(const QString& sqlCode, const QString& message) {
    // A refusal we have no sentence for is still told in French first; Firebird's own words
    // wait behind "Détails" for whoever supports the practice.
    const QString sentence = sentenceFor(sqlCode, message);
    // A blank message with no sentence stays empty rather than getting the general sentence below.
    if (!sentence.isEmpty() || message.trimmed().isEmpty())
        return sentence;
    return QStringLiteral("La base de données n'a pas pu faire l'opération demandée");
}

namespace {
// The account and owner checks run first because their texts are recognised whatever the SQLCODE.
QString sentenceFor(const QString& sqlCode, const QString& message) {
    if (const QString account = accounts(message); !account.isEmpty())
        return account;
    if (const QString owners = ownersOnly(message); !owners.isEmpty())
        return owners;
    // A code that does not parse as an integer leaves only the connection texts to try.
    bool numeric = false;
    const int code = sqlCode.toInt(&numeric);
    if (!numeric)
        return connection(message);
    switch (code) {
    case -530:
        return foreignKey(message);
    case -803:
        return duplicate(message);
    case -625:
        return invalidValue(message);
    case -802:
    case -303:
        return overflow(message);
    // Only a conversion from a quoted string gets a sentence, for example « abc » n'est pas une
    // valeur acceptée ici; other messages with this code return empty.
    case -413:
        if (const QString value = captured(message, R"re(conversion error from string "(.*)")re");
            !value.isEmpty())
            return QStringLiteral("« %1 » n'est pas une valeur acceptée ici").arg(value);
        return {};
    case -551:
        return permission(message);
    // Unhandled codes are still searched for connection failures, and return empty when none is
    // found.
    default:
        return connection(message);
    }
}
} // namespace

} // namespace Refusals
