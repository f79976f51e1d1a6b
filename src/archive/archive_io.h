// Reading, extracting and writing archives for the backends, in one
// include: the reader (archive_reader.h), the rules that keep extraction
// inside its destination (extract_rules.h), extraction (archive_extract.h)
// and the writers (member_sinks.h).
#pragma once

#include "archive/archive_extract.h"
#include "archive/archive_reader.h"
#include "archive/extract_rules.h"
#include "archive/member_sinks.h"
