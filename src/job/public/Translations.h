// The program's texts are Chinese; English ones are built into the job library for every front end.
#pragma once

class QCoreApplication;

namespace Translations {

// Installs the English texts for the program's own words; false when they cannot be loaded, and
// then the Chinese stay.
bool InstallEnglish(QCoreApplication& app);

} // namespace Translations
