// The dispatch table. A new subcommand is a file with its run function and one entry here.
#include "app/quilltool_commands.h"

namespace quilltool {
namespace {

// Holds the table of quilltool's subcommands and hands it out read-only. An entry has four fields
// in fixed order: the word typed, a one-line summary, the full help text and the function that
// does the work. subcommands() gives its caller a view of the table, and the caller reaches the
// work through the function in the entry. The help texts repeat by hand limits that the run
// functions enforce, such as the 2 to 256 levels of posterize, the 1, 4, 8 or 24 bits of depth and
// the 1000 pixels metafile takes without --width. Such a limit must be changed in both places.
constexpr Subcommand kSubcommands[] = {
    {"pack", "eine Datei packen, wie das Programm Seitenabschnitte packt",
     "Aufruf: quilltool pack EIN AUS\n"
     "\n"
     "Schreibt EIN im gepackten Blockformat: die Länge von EIN in 3 Bytes (niedrigstes Byte\n"
     "zuerst), dann ein Implode-Strom (binäre Literalkodierung, 4096-Byte-Wörterbuch). Daten,\n"
     "die nicht kleiner werden und die das Programm ungepackt speichern würde, werden trotzdem\n"
     "gepackt, damit `unpack` jede Datei wiederherstellt. Das Längenfeld hat 24 Bit: Dateien\n"
     "ab 16 MiB (16777216 Bytes) lassen sich nicht packen.\n",
     runPack},
    {"unpack", "eine Datei aus dem gepackten Blockformat wiederherstellen",
     "Aufruf: quilltool unpack EIN AUS\n"
     "\n"
     "Liest einen gepackten Block (3 Bytes Länge, dann ein Implode-Strom) und schreibt die\n"
     "Daten, die er enthält. Schlägt fehl, wenn der Strom beschädigt ist oder nicht genau die\n"
     "gespeicherte Länge ergibt.\n",
     runUnpack},
    {"implode", "eine Datei in einen reinen Implode-Strom packen",
     "Aufruf: quilltool implode [--ascii] [--dict 1024|2048|4096] EIN AUS\n"
     "\n"
     "Schreibt EIN als Implode-Strom im Format der PKWARE Data Compression Library.\n"
     "  --ascii      Literale für Text kodieren (Vorgabe: binär)\n"
     "  --dict GRÖSSE  Wörterbuch in Bytes: 1024, 2048 oder 4096 (Vorgabe 4096)\n",
     runImplode},
    {"explode", "einen reinen Implode-Strom entpacken",
     "Aufruf: quilltool explode EIN AUS\n"
     "\n"
     "Dekodiert einen Implode-Strom (jede Literalkodierung und Wörterbuchgröße) und schreibt\n"
     "die Daten.\n",
     runExplode},
    {"info", "ein Dokument als JSON beschreiben",
     "Aufruf: quilltool info DATEI\n"
     "\n"
     "Gibt ein JSON-Objekt aus: \"info\" (der 156 Byte lange Informationsblock, seine Felder\n"
     "mit Namen), \"index\" (number, textStart, textEnd und section jedes Eintrags des\n"
     "Seitenverzeichnisses) und \"pages\" (number, masterLinks, guides und objects jeder\n"
     "gespeicherten Seite; jedes Objekt mit den Feldern seines Datensatzes und, je nach Typ,\n"
     "text, boxRecord, runs, points, corner, angles oder bitmap). Eine beschädigte Datei gibt\n"
     "nach dem, was sich lesen ließ, den Status 1 und auf der Standardfehlerausgabe, was nicht\n"
     "stimmt.\n",
     runInfo},
    {"check", "jede Strukturregel eines Dokuments prüfen",
     "Aufruf: quilltool check DATEI\n"
     "\n"
     "Prüft das Dateiende, das Seitenverzeichnis, jeden Seitenabschnitt und jedes Objekt darin\n"
     "und nennt jeden Fehler in einer Zeile. Status 0, wenn nichts falsch ist, sonst 1.\n",
     runCheck},
    {"resave", "ein Dokument öffnen und mit allen Seiten unter neuem Namen sichern",
     "Aufruf: quilltool resave EIN AUS\n"
     "\n"
     "Öffnet EIN wie das Programm, lädt jede Seite und sichert das Dokument als AUS über den\n"
     "Sicherungsweg des Programms, jede Seite neu geschrieben. Seiten, die sich nicht lesen\n"
     "lassen, fehlen mit einer Meldung (Status 1); so bleibt auch das Lesbare einer\n"
     "beschädigten Datei erhalten.\n",
     runResave},
    {"picture", "eine Bilddatei lesen wie \"Bild einfügen\" und als BMP schreiben",
     "Aufruf: quilltool picture EIN AUS.bmp\n"
     "\n"
     "Liest EIN mit dem Leser, den seine Endung nennt (BMP, DIB, RLE, ICO, TIF oder TIFF, PCX,\n"
     "GIF, TGA, IFF, dazu PNG, JPEG oder JPG und WebP über Qts Bildleser; Groß- und\n"
     "Kleinschreibung zählen nicht) und schreibt das Bild als unkomprimierte BMP-Datei mit\n"
     "1, 4, 8 oder 24 Bit. Eine Datei, die der Leser ablehnt, gibt den Status 1 und die\n"
     "Meldung des Programms; ebenso eine Datei ohne Bild-Endung, die das Programm als Text\n"
     "einfügen würde. PCD-Dateien werden immer abgelehnt.\n",
     runPicture},
    {"bitmap", "eine Operation des Menüs \"Bild\" auf eine Bilddatei anwenden, als BMP schreiben",
     "Aufruf: quilltool bitmap OPERATION [ARGUMENT...] EIN AUS.bmp\n"
     "\n"
     "Liest EIN wie `picture` (ein 8-Bit-Bild wird True Color, wie beim Platzieren auf einer\n"
     "Seite), wendet eine Operation mit dem Code des Menüs \"Bild\" an und schreibt das\n"
     "Ergebnis als unkomprimierte BMP-Datei. Operationen:\n"
     "  mirror, flip        links-rechts, oben-unten (jede Farbtiefe)\n"
     "  replace R,G,B R,G,B Bildpunkte der ersten Farbe werden die zweite\n"
     "  invert              Farbtiefen 1, 4 und 24\n"
     "  grey                Graustufen in der Farbtiefe des Bildes\n"
     "  sharpen 1|2|3       wie im Menü leicht, mittel, stark (nur True Color)\n"
     "  smooth 1|2|3        ebenso\n"
     "  posterize STUFEN    2..256 Stufen je Kanal (nur True Color)\n"
     "  blur FENSTER        Mittel über FENSTER x FENSTER Bildpunkte (nur True Color)\n"
     "  contour 4|8         Kanten bei Schwelle 128 mit 4 oder 8 Nachbarn (nur True Color)\n"
     "  relief              Differenz zum rechten Nachbarn (nur True Color)\n"
     "  rotate WINKEL       Zehntelgrad im Uhrzeigersinn, mit drei Scherungen, weiße Ecken\n"
     "  rotate-smooth WINKEL Zehntelgrad gegen den Uhrzeigersinn, interpoliert (True Color)\n"
     "  depth 1|4|8|24      die Farbtiefen des Bild-Kontextmenüs\n"
     "  dither16            Fehlerverteilung in die Tabelle der 16 Farben\n"
     "  scale B H           Skalierung mit dem nächsten Bildpunkt\n"
     "Eine Operation, die die Farbtiefe des Bildes nicht erlaubt, gibt den Status 1 und\n"
     "schreibt nichts.\n",
     runBitmap},
    {"hyphenate", "zeigen, wo die deutschen Trennregeln jedes Wort trennen",
     "Aufruf: quilltool hyphenate [WORT...]\n"
     "Gibt jedes Wort in einer eigenen Zeile aus, mit einem \"-\" an jeder Stelle, an der der\n"
     "Umbruch es bei eingeschalteter Trennung trennen darf: \"Fens-ter\", \"Ka-sten\",\n"
     "\"Zucker\". Ohne Argumente werden die Wörter von der Standardeingabe gelesen, eines je\n"
     "Zeile. Gelesen und ausgegeben wird UTF-8; Zeichen außerhalb des ANSI-Zeichensatzes\n"
     "werden \"?\".\n",
     runHyphenate},
    {"calc", "eine Formel berechnen wie der Rechner",
     "Aufruf: quilltool calc FORMEL\n"
     "\n"
     "Berechnet FORMEL, wie \"Berechnen\" (F7) den markierten Text berechnet: die vier\n"
     "Grundrechenarten, Klammern, die mathematischen und kaufmännischen Funktionen, ein Komma\n"
     "als Dezimalzeichen. Gibt das Ergebnis aus, wie das Programm es einsetzt, mit Status 0,\n"
     "oder \"Fehler N: MELDUNG\" mit der Fehlernummer und der Meldung des Programms und Status 1.\n"
     "Die Formel wird in UTF-8 gelesen; Zeichen außerhalb des ANSI-Zeichensatzes werden \"?\".\n",
     runCalc},
    {"dictionary", "das Wörterbuch der Rechtschreibprüfung aus einer Wortliste bauen",
     "Aufruf: quilltool dictionary WORTLISTE AUS\n"
     "\n"
     "Liest eine Wortliste in UTF-8, ein Wort je Zeile, und schreibt die Wörterbuchdatei\n"
     "(QUILL4.WB), die das Hinzufügen ihrer Wörter eines nach dem anderen ergäbe. Zeilen mit\n"
     "Zeichen außerhalb des ANSI-Zeichensatzes oder mit etwas anderem als Buchstaben und\n"
     "Bindestrichen zwischen Buchstaben fehlen, ebenso ein Wort, dessen gespeicherte Form\n"
     "(ohne Bindestriche, in Großbuchstaben) schon da ist.\n",
     runDictionary},
    {"spell", "die Wörter eines Textes nennen, die das Wörterbuch nicht kennt",
     "Aufruf: quilltool spell [--dictionary DATEI] [--suggest] TEXT\n"
     "\n"
     "Liest TEXT (ANSI, bis zum ersten Strg-Z) und gibt jedes Wort aus, bei dem die\n"
     "Rechtschreibprüfung anhalten würde, eines je Zeile in UTF-8, in der Reihenfolge des\n"
     "Textes. Wörter aus 1 oder 3 Buchstaben werden nicht nachgeschlagen. Das Wörterbuch ist\n"
     "das eigene des Benutzers (im Konfigurationsordner), wenn es eines gibt, sonst das mit\n"
     "dem Programm installierte, außer --dictionary nennt ein anderes. Mit --suggest folgen\n"
     "jedem Wort ein Tabulator und die Vorschläge, die der Dialog anbietet, durch Leerzeichen\n"
     "getrennt.\n",
     runSpell},
    {"metafile", "ein Vektorbild lesen wie \"Metafile einfügen\"; als PNG oder WMF schreiben",
     "Aufruf: quilltool metafile [--width N] EIN AUS.png|AUS.wmf\n"
     "\n"
     "Liest EIN, wie \"Metafile einfügen...\" es liest: CGM und CLP nach ihrer Endung, jede\n"
     "andere Datei als Windows-Metadatei mit oder ohne platzierbaren Kopf. AUS.png erhält das\n"
     "Bild N Bildpunkte breit abgespielt (1000, wenn --width kein N angibt), seine Höhe nach\n"
     "dem Fenster der Metadatei; AUS.wmf erhält die Metadatei, die der Leser erzeugt hat. Eine\n"
     "Datei, die kein Leser annimmt, gibt den Status 1 und die Meldung des Programms.\n",
     runMetafile},
};

} // namespace

// The span is a pointer and a length; the entries are not copied. kSubcommands is a constexpr
// array at namespace scope and lives as long as the program, so a caller may keep the span or
// pointers into it and has nothing to free. The element type is const, so no caller can alter the
// table. The unnamed namespace hides the array itself, which makes this function the way to it
// from other source files. Entries come in the order they are written above, pack first and
// metafile last, so moving one changes the order a caller walks through.
std::span<const Subcommand> subcommands() {
    // The array converts to the span by itself and the length comes from its type, 14 as the table
    // stands, so a new entry needs no count to be kept up. This works only while kSubcommands is
    // an array: a bare pointer carries no length and would not convert. An entry whose run
    // function is declared but defined nowhere fails when the program is linked, not when the
    // subcommand is called.
    return kSubcommands;
}

} // namespace quilltool
