// Replaces one entry of a zip archive held in memory, keeping every other entry's compressed
// bytes, order, dates and attributes. Used to correct what a library writes into a file of an
// Office Open XML package after the fact.
#pragma once

#include <QByteArray>
#include <functional>

namespace report {

// Returns `archive` with the entry called `name` holding edit(its present contents), stored
// uncompressed. Throws Error when the archive is not a plain single-disk zip without ZIP64
// records, or has no such entry, or the entry is compressed other than by deflate.
QByteArray replaceZipEntry(const QByteArray& archive, const QByteArray& name,
                           const std::function<QByteArray(const QByteArray&)>& edit);

}  // namespace report
