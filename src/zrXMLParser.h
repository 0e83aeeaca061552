// Every internal declaration at once: the values, the tree, the XML text, the
// files and the document, each declared in its own folder's headers.
// tests/internal_declarations.cpp includes it alone, so that it stays
// complete. A source includes only the headers it uses. Nothing here is
// exported from the shared library. docs/internals.md maps the sources, says
// where each family of the form table (values/zrXmlValue.h) is expanded, and
// how a typed operation is added.
#ifndef ZRXMLPARSER_H
#define ZRXMLPARSER_H

#include "document/XmlDocument.h"
#include "document/XmlFaults.h"
#include "files/FileSave.h"
#include "files/FileText.h"
#include "tree/ChildList.h"
#include "tree/ElementPool.h"
#include "tree/InlineList.h"
#include "tree/MemoryCheckers.h"
#include "tree/ReadPlace.h"
#include "tree/SearchCursors.h"
#include "tree/zrAttributeList.h"
#include "tree/zrElementPath.h"
#include "tree/zrText.h"
#include "tree/zrXmlElement.h"
#include "values/NumberText.h"
#include "values/zrAttribute.h"
#include "values/zrXmlValue.h"
#include "xml/DocTypeRule.h"
#include "xml/ReadPlaces.h"
#include "xml/TextEncoding.h"
#include "xml/XmlChars.h"
#include "xml/XmlReader.h"

#endif
