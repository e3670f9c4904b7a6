#pragma once
// The daily purge of the log folder: files dated (by the eight digits that begin their names)
// before today minus the retention period in calendar days, and files whose names do not begin
// with digits, are deleted; "Thumbs.db", folders and links stay.
#include <QDate>
#include <QString>

#include <functional>

// Today minus `period` days as the number yyyymmdd; a negative period counts as 0, so today's
// file (the one being written) is never a candidate.
int LogPurgeCutoff(const QDate& today, int period);

// Whether a file of this name goes: its first eight characters read as a number (0 without
// leading digits) below the cutoff, unless it is "Thumbs.db".
bool IsPurgedLogName(const QString& name, int cutoff);

// Deletes what the rule names among the regular files of `folder`; each path deleted goes to
// `deleted`. Files that cannot be deleted are passed over.
void DeleteOldLogFiles(const QString& folder, int period, const QDate& today,
                       const std::function<void(const QString& path)>& deleted);
