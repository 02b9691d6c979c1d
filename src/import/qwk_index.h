// The highest QWK index number among the existing message areas.
#pragma once

// Sets highQwkIndex; leaves the last record of MAREAS.DAT in the record buffer.
void FindHighQwkIndex();
