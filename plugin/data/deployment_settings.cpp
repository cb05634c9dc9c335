/*
 * Copies four environment variables into a fresh struct on each call, so a later call sees values
 * changed since.
 */
#include "data/deployment_settings.h"

#include <QtGlobal>

DeploymentSettings readDeploymentSettings() {
    DeploymentSettings settings;
    settings.serverName = qEnvironmentVariable("VORKA_SERVER");
    settings.userName = qEnvironmentVariable("VORKA_USER");
    settings.password = qEnvironmentVariable("VORKA_PASSWORD");
    settings.rolePassword = qEnvironmentVariable("VORKA_ROLE_PASSWORD");
    return settings;
}
