#pragma once
// The streamed form of a whole-text export. For the stock HTML and RTF
// exporters reading a bare text source, the pieces of the walk are found
// with cursors over the tokens and the styled ranges, one prepared tag per
// style, and the text is escaped straight into UTF-8 blocks that go to the
// stream as they fill; no body is built in memory (RTF keeps its body as
// bytes until the font and colour tables of its header are known). The
// bytes are those SaveToStream writes for an etAllText export. Where that
// cannot be promised (a subclass of the exporter, an editor's source,
// which adds style entries of its own, case display or case formatting, a
// system code page other than UTF-8) the general path runs instead.
#include "output/znExports.h"

namespace zn {

// The streamed form gives the general path's bytes for this exporter.
bool CanStreamExport(const TPlainTextSyntExport& exporter);

// Exports the whole text of the exporter's source to stream as SaveToStream
// would for etAllText: streamed where CanStreamExport, through the general
// path otherwise. A streamed export leaves the exporter's buffers empty, so
// ExportData holds no body afterwards.
void SaveAllToStream(TPlainTextSyntExport& exporter, TStream& stream);

} // namespace zn
