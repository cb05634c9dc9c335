// Deployment settings of the library: the server, the default login and the role password.
// Read from the environment in this one place; the values are secrets and are never logged,
// shown or put into an error message.
#pragma once

#include <QString>

struct DeploymentSettings {
    QString serverName;    // VORKA_SERVER: the server's alias (its directory)
    QString userName;      // VORKA_USER: the default login
    QString password;      // VORKA_PASSWORD: that login's password
    QString rolePassword;  // VORKA_ROLE_PASSWORD: password of role VORKA_USER
};

// The settings as the environment holds them now (empty when unset).
DeploymentSettings readDeploymentSettings();
