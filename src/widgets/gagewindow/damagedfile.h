#pragma once

#include <QString>

class QWidget;
struct LayoutDamage;

// What the user chose for a layout file that opened cut short.
enum class DamagedFileChoice { Rebuild, OpenAsItIs, Cancel };

// Says what the file at filespec lacks and asks what to do: make its table
// again from its equation where it can, open the rows it holds, or leave it.
DamagedFileChoice AskAboutDamagedFile(QWidget *parent, const QString &filespec, const LayoutDamage &damage);
