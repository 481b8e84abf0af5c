// What a killed job leaves beside the user's files (hidden links and copies of the originals) is
// removed at the next start, in every folder that job worked in.
#pragma once

namespace Leftovers {

// Removes the private files of jobs that no longer run, in the folders they noted; only while no
// job runs, and then it takes the job lock for the moment.
void RemoveThoseOfKilledJobs();

} // namespace Leftovers
