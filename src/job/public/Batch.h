// Running one protection job on the calling thread: every listed file in turn, one engine at a
// time, and what becomes of each original.
#pragma once

#include "JobReport.h"
#include "JobRequest.h"

#include <functional>

namespace Batch {

// What a front end follows and steers while the job runs; both are called on the job's thread.
struct Hooks
{
    // Asked before each entry: true ends the job there, and the entries left are not processed.
    std::function<bool()> stopRequested;
    // Told as each entry is begun.
    OnEntryStarting entryStarting;
    // Told each entry's outcome as soon as it is known; the entries a stop or a failure leaves are
    // told only in the report.
    std::function<void(const EntryReport&)> entryDone;
};

// Protects every entry in turn and returns what became of each, in list order. As its last act it
// hands the same to `onFinished`; that call is made whatever happened on the way, and only an
// exception that `onFinished` throws itself leaves here.
JobReport RunBatch(const JobRequest& request, const OnFinished& onFinished = {}, const Hooks& hooks = {});

// Why a job may not start, as every front end refuses it before anything is touched.
struct Refusal
{
    enum class Kind
    {
        None,
        NoFiles,
        NoCurrentPassword, // change, unprotect: nothing to open the files with
        Passwords,         // the new passwords break a rule of the method
        AnotherJob,        // another job holds the lock
    };
    Kind kind = Kind::None;
    QString text; // in the program's language
};
// `typedPasswordsServe`: the job's own passwords serve some file (no table gives every file its own).
Refusal RefusalBeforeRun(const JobRequest& request, bool typedPasswordsServe);

// True when the copies will let screen readers in though the request does not grant it: the own
// engine writes them, and PDF 2.0 (which libqpdf follows from revision 4 on) allows no way to
// shut screen readers out. Said to the user before the job runs (JobTexts::ScreenReadersNote).
bool AddsScreenReaders(const JobRequest& request);

// The same for one set of settings over a plain list.
JobReport RunBatch(const ProtectionSettings& settings, const FileList& fileList,
                   const OnFinished& onFinished);

} // namespace Batch
