// Helpers that read single values from the server, each on a short-lived query on "Data_Base",
// and the reader of the host's session hand-over rows.
#pragma once

#include <QImage>
#include <QString>
#include <QVariant>
#include <optional>

// Legal name of company `code` with a-z in capitals; "<Todas>" for 0 or less, without a query.
QString NomeEmpresa(double code);

// Logo of the session's current company when it is a BMP image; none otherwise, silently.
std::optional<QImage> LogotipoEmpresa();
// The logo column's bytes decoded: an image only for a readable BMP, none otherwise.
std::optional<QImage> LogotipoDeBytes(QByteArray bytes);

// First column of the first row of `table` whose `keyColumn` equals `key` (bound as text) and
// that meets `condition` when given; Null without a row. The names and the condition are SQL
// text fixed by the calling code, never user input.
QVariant BuscaValor(const QString& table, const QString& column, const QString& keyColumn,
                    const QString& condition, const QVariant& key);

// The server session's current company, as a 32-bit integer (0 when NULL).
QVariant EmpresaAtual();

// The server's clock in days since 1899-12-30, the time of day as the fraction.
double DataHoraServidor();

// Reads and deletes the hand-over rows; returns them as "NAME=VALUE" lines, each ending in CR LF.
QString LeParametrosSessao();
