#pragma once

// The markup: document model, parser and emitter.
#include <framework/qzml/qzmldeclarations.h>
#include <framework/qzml/qzmldocument.h>
#include <framework/qzml/qzmlemitter.h>
#include <framework/qzml/qzmlexception.h>
#include <framework/qzml/qzmlnode.h>
#include <framework/qzml/qzmlparser.h>
