# Scribus scripter: lays out the pages of German prose the print benchmark gives it (one text
# frame a page, 160 x 247 mm, 12 pt Liberation Serif, as the program's document has them) and
# exports them to PDF, reporting the export alone on standard error as "EXPORT SECONDS".
#   scribus -g -ns -py scribus_export.py PAGES_FOLDER OUT.pdf
import os
import sys
import time

import scribus

folder, out = sys.argv[1], sys.argv[2]
names = sorted(n for n in os.listdir(folder) if n.endswith(".txt"))
texts = [open(os.path.join(folder, n), encoding="utf-8").read() for n in names]
scribus.newDocument(scribus.PAPER_A4, (25, 25, 25, 25), scribus.PORTRAIT, 1,
                    scribus.UNIT_MILLIMETERS, scribus.NOFACINGPAGES, scribus.FIRSTPAGERIGHT,
                    len(texts))
for number, text in enumerate(texts, start=1):
    scribus.gotoPage(number)
    frame = scribus.createText(25, 25, 160, 247)
    scribus.setText(text, frame)
    scribus.setFont("Liberation Serif Regular", frame)
    scribus.setFontSize(12, frame)
start = time.time()
pdf = scribus.PDFfile()
pdf.file = out
pdf.save()
sys.stderr.write("EXPORT %.3f\n" % (time.time() - start))
