// Where the engine lives, and putting an embedded engine in place.
#pragma once

#include <QString>

// Which engine a job runs, and whether the job writes it out and removes it again.
struct EngineSource
{
    QString path;
    bool embedded = false;
};

namespace Engine {

// The per-user work folder; created before each job and never removed.
QString WorkFolder();
// The parent of the work folder; an embedded engine is written here.
QString EngineFolder();
// Where an embedded engine is written for the length of a job.
QString EmbeddedPath();
// The path of the engine this build runs.
QString EnginePath();
// The engine this build was configured with.
EngineSource DefaultSource();
// The program's own engine: beside the program, else where the package puts it beside the program's
// folder, else in the build folder (for tests, which run from elsewhere).
EngineSource OwnSource();

// Creates the work folder with its parents. A failure is only logged: a missing folder shows up
// later as an engine that cannot be written, which the job reports.
void EnsureWorkFolder();

// Writes the engine carried in the program's resources to `path`, executable, replacing any
// file there. False on any failure; never throws.
bool ExtractEngine(const QString& path);

} // namespace Engine
