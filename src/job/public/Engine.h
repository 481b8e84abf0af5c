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

// Where an embedded engine is written for the length of a job.
QString EmbeddedPath();
// The path of the engine this build runs.
QString EnginePath();
// The engine this build was configured with.
EngineSource DefaultSource();
// The program's own engine: beside the program, else where the package puts it beside the program's
// folder, else in the build folder (for tests, which run from elsewhere).
EngineSource OwnSource();
// The checker, which reads the job's files in a process of its own: found as the own engine is.
QString CheckerPath();
// The program that keeps the Java engine running for a whole job: found as the own engine is.
QString KeptJavaEnginePath();

// Creates the work folder (see Folders) before a job or when the window is first shown.
void EnsureWorkFolder();

// Writes the engine carried in the program's resources to `path`, executable, replacing any
// file there. False on any failure; never throws.
bool ExtractEngine(const QString& path);

} // namespace Engine
