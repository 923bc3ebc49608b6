#include "data/UserQueries.h"

#include "db/Connection.h"
#include "db/DataSet.h"

namespace UserQueries {

bool profileName(db::Connection* connection, const QVariant& codeProfil, QString* name,
                 QString* error) {
    QVariant value;
    if (!connection->scalar("Select nom_profil from tb_profil \n where code_profil = :profil",
                            {{"profil", codeProfil}}, &value, error))
        return false;
    *name = value.toString();
    return true;
}

bool profileOfUser(db::Connection* connection, const QString& user, QString* name, QString* error) {
    QVariant code;
    if (!connection->scalar("Select code_profil from tb_utilisateurs \n"
                            " where Nom_utilisateur = :Nom_Utilisateur",
                            {{"Nom_Utilisateur", user}}, &code, error))
        return false;
    // An unknown user looks up profile 0, which no profile has.
    return profileName(connection, code.toInt(), name, error);
}

bool loginRow(db::Connection* connection, const QString& user, LoginRow* row, QString* error) {
    *row = LoginRow();
    db::DataSet query(connection);
    query.setSql("Select code_utilisateur, MDP, code_profil from tb_utilisateurs \n"
                 " where Nom_utilisateur = :Nom_Utilisateur");
    query.setParam("Nom_Utilisateur", user);
    if (!query.open()) {
        *error = query.lastError();
        return false;
    }
    if (query.isEmpty())
        return true;
    row->found = true;
    row->codeUtilisateur = query.value("CODE_UTILISATEUR");
    row->storedPassword = query.value("MDP").toString();
    row->codeProfil = query.value("CODE_PROFIL");
    return true;
}

bool storePasswordHash(db::Connection* connection, const QVariant& codeUtilisateur,
                       const QString& hash, QString* error) {
    return connection->exec("UPDATE TB_UTILISATEURS SET MDP = :mdp WHERE CODE_UTILISATEUR = :code",
                            {{"mdp", hash}, {"code", codeUtilisateur}}, error);
}

bool labelWorkstation(db::Connection* connection, const QString& user, QString* error) {
    return connection->exec("UPDATE TB_INFO_PC SET UTILISATEUR =:vutilisateur WHERE ID = "
                            "RDB$GET_CONTEXT('USER_SESSION', 'VALEUR')",
                            {{"vutilisateur", user}}, error);
}

bool removeDeadWorkstations(db::Connection* connection, QString* error) {
    // The database's owner, the login every workstation uses, sees every attachment.
    return connection->exec("DELETE FROM TB_INFO_PC I WHERE I.ATTACHMENT IS NOT NULL AND "
                            "NOT EXISTS (SELECT 1 FROM MON$ATTACHMENTS A "
                            "WHERE A.MON$ATTACHMENT_ID = I.ATTACHMENT)",
                            {}, error);
}

} // namespace UserQueries
