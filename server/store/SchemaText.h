#pragma once

// The schema files of schema/, built into the program (SchemaText.cpp.in).
extern const char* const SQLITE_SCHEMA;
extern const char* const POSTGRESQL_SCHEMA;
