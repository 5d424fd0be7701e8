#pragma once

#include "platform/db/Schema.h"

// One definition per database; each lives in schema/<Database>.cpp. A change
// to a database's tables raises its version, so older files are upgraded.
namespace server::schemas {

platform::DatabaseDef patientData();
platform::DatabaseDef buildFile();
platform::DatabaseDef vestrel();
platform::DatabaseDef registerDb();
platform::DatabaseDef password();
platform::DatabaseDef patientFiles();
platform::DatabaseDef billing();
platform::DatabaseDef station();

}  // namespace server::schemas
