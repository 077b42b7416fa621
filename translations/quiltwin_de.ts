<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Quiltwin</name>
    <message>
        <source>1 pixel</source>
        <translation>1 Pixel</translation>
    </message>
    <message>
        <source>%1 pixels</source>
        <translation>%1 Pixel</translation>
    </message>
    <message>
        <source>Cannot %1 the photo</source>
        <translation>Das Foto kann nicht %1 werden</translation>
    </message>
    <message>
        <source>: the full picture could not be read: </source>
        <translation>: Das ganze Bild konnte nicht gelesen werden: </translation>
    </message>
    <message>
        <source>JPEG Files (*.jpg)</source>
        <translation>JPEG-Dateien (*.jpg)</translation>
    </message>
    <message>
        <source>All Files (*)</source>
        <translation>Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Speichern unter</translation>
    </message>
    <message>
        <source>Cannot rotate image</source>
        <translation>Bild kann nicht gedreht werden</translation>
    </message>
    <message>
        <source>%1 can be turned without loss only in whole blocks of %2 x %3 pixels.
%4 would be left out.

%5 anyway?</source>
        <translation>%1 lässt sich verlustfrei nur in ganzen Blöcken von %2 x %3 Pixeln drehen.
%4 würden weggelassen.

Trotzdem %5?</translation>
    </message>
    <message>
        <source>Flip</source>
        <translation>spiegeln</translation>
    </message>
    <message>
        <source>Rotate</source>
        <translation>drehen</translation>
    </message>
    <message>
        <source>%1 is already upright</source>
        <translation>%1 steht bereits aufrecht</translation>
    </message>
    <message>
        <source>
The file was left as it was.</source>
        <translation>
Die Datei blieb, wie sie war.</translation>
    </message>
    <message>
        <source>The photo was turned, but its file is damaged</source>
        <translation>Das Foto wurde gedreht, aber seine Datei ist beschädigt</translation>
    </message>
    <message>
        <source>Turned %1</source>
        <translation>%1 gedreht</translation>
    </message>
    <message>
        <source>Turning %1...</source>
        <translation>%1 wird gedreht...</translation>
    </message>
    <message>
        <source>%1 is damaged: %2.

Turned, the part that cannot be read would be grey, and the original would be lost. It stays as it is only if the turned photo is written to another file.

Save the turned photo as a new file?</source>
        <translation>%1 ist beschädigt: %2.

Gedreht wäre der unlesbare Teil grau, und das Original ginge verloren. Es bleibt nur erhalten, wenn das gedrehte Foto in eine andere Datei geschrieben wird.

Das gedrehte Foto als neue Datei speichern?</translation>
    </message>
    <message>
        <source>Save Turned Photo As</source>
        <translation>Gedrehtes Foto speichern unter</translation>
    </message>
    <message>
        <source>Reading the photo&apos;s information...</source>
        <translation>Die Angaben zum Foto werden gelesen...</translation>
    </message>
    <message>
        <source>Photo Info - %1</source>
        <translation>Foto-Info - %1</translation>
    </message>
    <message>
        <source>Reading the next photo...</source>
        <translation>Das nächste Foto wird gelesen...</translation>
    </message>
    <message>
        <source>Skipped, cannot be opened: </source>
        <translation>Übersprungen, lässt sich nicht öffnen: </translation>
    </message>
    <message>
        <source>This is the last photo in the folder</source>
        <translation>Dies ist das letzte Foto im Ordner</translation>
    </message>
    <message>
        <source>This is the first photo in the folder</source>
        <translation>Dies ist das erste Foto im Ordner</translation>
    </message>
    <message>
        <source>adding the frame</source>
        <translation>Rahmen wird hinzugefügt</translation>
    </message>
    <message>
        <source>The project holds %1 frames, no more</source>
        <translation>Das Projekt fasst %1 Rahmen, nicht mehr</translation>
    </message>
    <message>
        <source>The project is being saved: wait for that first</source>
        <translation>Das Projekt wird gerade gespeichert: Warten Sie, bis das fertig ist</translation>
    </message>
    <message>
        <source>Joining frames...</source>
        <translation>Rahmen werden zusammengefügt...</translation>
    </message>
    <message>
        <source>&amp;Cancel</source>
        <translation>&amp;Abbrechen</translation>
    </message>
    <message>
        <source>Project - Save</source>
        <translation>Projekt - Speichern</translation>
    </message>
    <message>
        <source>Frame %1 of %2: %3</source>
        <translation>Rahmen %1 von %2: %3</translation>
    </message>
    <message>
        <source>Save Project As cancelled: nothing was written</source>
        <translation>Projekt speichern unter abgebrochen: Nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>Saved %1</source>
        <translation>%1 gespeichert</translation>
    </message>
    <message>
        <source>These frames could not be placed as asked:

</source>
        <translation>Diese Rahmen konnten nicht wie gewünscht platziert werden:

</translation>
    </message>
    <message>
        <source>Nothing was written to %1.</source>
        <translation>Nichts wurde nach %1 geschrieben.</translation>
    </message>
    <message>
        <source>Cannot save the project</source>
        <translation>Das Projekt kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>Turn every photo in %1 that is stored turned, as its camera&apos;s orientation tag asks?

Each is replaced by the turned photo, without loss. Photos already upright are left alone, and so are those that could be turned only by leaving out a partial block group at an edge.</source>
        <translation>Jedes gedreht gespeicherte Foto in %1 so drehen, wie es die Ausrichtungsangabe seiner Kamera verlangt?

Jedes wird verlustfrei durch das gedrehte Foto ersetzt. Fotos, die schon aufrecht stehen, bleiben unberührt, ebenso solche, die sich nur drehen ließen, wenn eine angeschnittene Blockgruppe am Rand wegfiele.</translation>
    </message>
    <message>
        <source>Turning photos upright...</source>
        <translation>Fotos werden aufgerichtet...</translation>
    </message>
    <message>
        <source>Turn Folder Upright</source>
        <translation>Ordner aufrichten</translation>
    </message>
    <message>
        <source> (turned, but the photo is damaged)</source>
        <translation> (gedreht, aber das Foto ist beschädigt)</translation>
    </message>
    <message>
        <source>Photo %1 of %2: %3</source>
        <translation>Foto %1 von %2: %3</translation>
    </message>
    <message>
        <source>Turned %1 photos upright in %2; %3 were already upright</source>
        <translation>%1 Fotos in %2 aufgerichtet; %3 standen bereits aufrecht</translation>
    </message>
    <message>
        <source>Turn Folder Upright cancelled. </source>
        <translation>Ordner aufrichten abgebrochen. </translation>
    </message>
    <message>
        <source>These photos were left as they were:</source>
        <translation>Diese Fotos blieben, wie sie waren:</translation>
    </message>
    <message>
        <source>Cannot turn the folder&apos;s photos</source>
        <translation>Die Fotos des Ordners können nicht gedreht werden</translation>
    </message>
    <message>
        <source>Cannot save image</source>
        <translation>Bild kann nicht gespeichert werden</translation>
    </message>
    <message>
        <source>: this window shows no photo file to cut the frame from</source>
        <translation>: Dieses Fenster zeigt keine Fotodatei, aus der der Rahmen geschnitten werden könnte</translation>
    </message>
    <message>
        <source>Saving %1...</source>
        <translation>%1 wird gespeichert...</translation>
    </message>
    <message>
        <source>Reading %1...</source>
        <translation>%1 wird gelesen...</translation>
    </message>
    <message>
        <source>Saving the frame...</source>
        <translation>Der Rahmen wird gespeichert...</translation>
    </message>
    <message>
        <source>%1 is being written: close it when that is done</source>
        <translation>%1 wird gerade geschrieben: Schließen Sie es, wenn das fertig ist</translation>
    </message>
    <message>
        <source>Rotate &amp;Upright</source>
        <translation>A&amp;ufrichten</translation>
    </message>
    <message>
        <source>Not Now</source>
        <translation>Jetzt nicht</translation>
    </message>
    <message>
        <source>&amp;Open...	Ctrl+O</source>
        <translation>&amp;Öffnen...	Ctrl+O</translation>
    </message>
    <message>
        <source>Open an existing document
Open File</source>
        <translation>Ein vorhandenes Dokument öffnen
Datei öffnen</translation>
    </message>
    <message>
        <source>&amp;Close</source>
        <translation>&amp;Schließen</translation>
    </message>
    <message>
        <source>Close the active document</source>
        <translation>Das aktive Dokument schließen</translation>
    </message>
    <message>
        <source>&amp;Save Frame As...	Ctrl+S</source>
        <translation>Rahmen speichern &amp;unter...	Ctrl+S</translation>
    </message>
    <message>
        <source>Save active frame as new document
Save Frame</source>
        <translation>Den aktiven Rahmen als neues Dokument speichern
Rahmen speichern</translation>
    </message>
    <message>
        <source>Pr&amp;eferences...</source>
        <translation>&amp;Einstellungen...</translation>
    </message>
    <message>
        <source>Select Preferences</source>
        <translation>Einstellungen wählen</translation>
    </message>
    <message>
        <source>&amp;Print...	Ctrl+P</source>
        <translation>&amp;Drucken...	Ctrl+P</translation>
    </message>
    <message>
        <source>Print the active document
Print Image</source>
        <translation>Das aktive Dokument drucken
Bild drucken</translation>
    </message>
    <message>
        <source>Print Pre&amp;view</source>
        <translation>Druck&amp;vorschau</translation>
    </message>
    <message>
        <source>Display full pages</source>
        <translation>Ganze Seiten anzeigen</translation>
    </message>
    <message>
        <source>P&amp;rint Setup...</source>
        <translation>D&amp;ruckereinrichtung...</translation>
    </message>
    <message>
        <source>Change the printer and printing options</source>
        <translation>Drucker und Druckoptionen ändern</translation>
    </message>
    <message>
        <source>E&amp;xit	Ctrl+Q</source>
        <translation>&amp;Beenden	Ctrl+Q</translation>
    </message>
    <message>
        <source>Quit the application; prompts to save documents</source>
        <translation>Die Anwendung beenden; fragt, ob Dokumente gespeichert werden sollen</translation>
    </message>
    <message>
        <source>&amp;Add Frame</source>
        <translation>Rahmen &amp;hinzufügen</translation>
    </message>
    <message>
        <source>Add Frame
Add Frame</source>
        <translation>Rahmen hinzufügen
Rahmen hinzufügen</translation>
    </message>
    <message>
        <source>Show Frame &amp;List</source>
        <translation>Rahmen&amp;liste anzeigen</translation>
    </message>
    <message>
        <source>Show Frame List
Show Frame List</source>
        <translation>Rahmenliste anzeigen
Rahmenliste anzeigen</translation>
    </message>
    <message>
        <source>&amp;Save Project As...</source>
        <translation>Projekt &amp;speichern unter...</translation>
    </message>
    <message>
        <source>Save Project
Save Project</source>
        <translation>Projekt speichern
Projekt speichern</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Einfügen</translation>
    </message>
    <message>
        <source>Drop &amp;Logo</source>
        <translation>&amp;Logo einsetzen</translation>
    </message>
    <message>
        <source>Drop Logo
Drop Logo</source>
        <translation>Logo einsetzen
Logo einsetzen</translation>
    </message>
    <message>
        <source>&amp;No Legend</source>
        <translation>&amp;Keine Legende</translation>
    </message>
    <message>
        <source>Drop Legend &amp;1</source>
        <translation>Legende &amp;1 einsetzen</translation>
    </message>
    <message>
        <source>Drop Legend &amp;2</source>
        <translation>Legende &amp;2 einsetzen</translation>
    </message>
    <message>
        <source>Drop Legend &amp;3</source>
        <translation>Legende &amp;3 einsetzen</translation>
    </message>
    <message>
        <source>&amp;Endpoint Snap</source>
        <translation>&amp;Endpunkt einrasten</translation>
    </message>
    <message>
        <source>While dragging the frame snap the endpoint on the block grid
Endpoint Snap</source>
        <translation>Beim Ziehen des Rahmens den Endpunkt am Blockraster einrasten
Endpunkt einrasten</translation>
    </message>
    <message>
        <source>&amp;Undo	Ctrl+Z</source>
        <translation>&amp;Rückgängig	Ctrl+Z</translation>
    </message>
    <message>
        <source>Undo the last action</source>
        <translation>Die letzte Aktion rückgängig machen</translation>
    </message>
    <message>
        <source>&amp;Redo	Ctrl+Shift+Z</source>
        <translation>&amp;Wiederholen	Ctrl+Shift+Z</translation>
    </message>
    <message>
        <source>Redo the last action undone</source>
        <translation>Die zuletzt rückgängig gemachte Aktion wiederholen</translation>
    </message>
    <message>
        <source>&amp;Block Grid</source>
        <translation>&amp;Blockraster</translation>
    </message>
    <message>
        <source>Show or hide the block grid
Block Grid</source>
        <translation>Das Blockraster ein- oder ausblenden
Blockraster</translation>
    </message>
    <message>
        <source>&amp;New Window</source>
        <translation>&amp;Neues Fenster</translation>
    </message>
    <message>
        <source>Open another window for the active document</source>
        <translation>Ein weiteres Fenster für das aktive Dokument öffnen</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>&amp;Überlappend</translation>
    </message>
    <message>
        <source>Arrange windows so they overlap</source>
        <translation>Fenster überlappend anordnen</translation>
    </message>
    <message>
        <source>&amp;Tile</source>
        <translation>Neben&amp;einander</translation>
    </message>
    <message>
        <source>Arrange windows as non-overlapping tiles</source>
        <translation>Fenster nebeneinander anordnen, ohne Überlappung</translation>
    </message>
    <message>
        <source>&amp;Arrange Icons</source>
        <translation>&amp;Symbole anordnen</translation>
    </message>
    <message>
        <source>Arrange icons at the bottom of the window</source>
        <translation>Symbole am unteren Fensterrand anordnen</translation>
    </message>
    <message>
        <source>&amp;About Quiltwin...</source>
        <translation>&amp;Info über Quiltwin...</translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About Quiltwin</source>
        <translation>Programminformationen, Versionsnummer und Copyright anzeigen
Info über Quiltwin</translation>
    </message>
    <message>
        <source>Rotate &amp;Right	Ctrl+R</source>
        <translation>Nach &amp;rechts drehen	Ctrl+R</translation>
    </message>
    <message>
        <source>Turn the photo a quarter clockwise, without loss</source>
        <translation>Das Foto verlustfrei um eine Vierteldrehung im Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Rotate &amp;Left	Ctrl+Shift+R</source>
        <translation>Nach &amp;links drehen	Ctrl+Shift+R</translation>
    </message>
    <message>
        <source>Turn the photo a quarter anticlockwise, without loss</source>
        <translation>Das Foto verlustfrei um eine Vierteldrehung gegen den Uhrzeigersinn drehen</translation>
    </message>
    <message>
        <source>Rotate &amp;180</source>
        <translation>Um &amp;180° drehen</translation>
    </message>
    <message>
        <source>Turn the photo upside down, without loss</source>
        <translation>Das Foto verlustfrei auf den Kopf stellen</translation>
    </message>
    <message>
        <source>Flip &amp;Horizontal</source>
        <translation>&amp;Horizontal spiegeln</translation>
    </message>
    <message>
        <source>Mirror the photo left to right, without loss</source>
        <translation>Das Foto verlustfrei von links nach rechts spiegeln</translation>
    </message>
    <message>
        <source>Flip &amp;Vertical</source>
        <translation>&amp;Vertikal spiegeln</translation>
    </message>
    <message>
        <source>Mirror the photo top to bottom, without loss</source>
        <translation>Das Foto verlustfrei von oben nach unten spiegeln</translation>
    </message>
    <message>
        <source>Turn the photo as its camera&apos;s orientation tag asks</source>
        <translation>Das Foto so drehen, wie es die Ausrichtungsangabe seiner Kamera verlangt</translation>
    </message>
    <message>
        <source>Turn &amp;Folder Upright...</source>
        <translation>&amp;Ordner aufrichten...</translation>
    </message>
    <message>
        <source>Turn every photo of this photo&apos;s folder that its camera&apos;s orientation tag says is stored turned</source>
        <translation>Jedes Foto im Ordner dieses Fotos drehen, das laut Ausrichtungsangabe seiner Kamera gedreht gespeichert ist</translation>
    </message>
    <message>
        <source>&amp;Fit to Window	Ctrl+0</source>
        <translation>An &amp;Fenster anpassen	Ctrl+0</translation>
    </message>
    <message>
        <source>Show the whole photo in its window</source>
        <translation>Das ganze Foto in seinem Fenster zeigen</translation>
    </message>
    <message>
        <source>&amp;Actual Size	Ctrl+1</source>
        <translation>&amp;Originalgröße	Ctrl+1</translation>
    </message>
    <message>
        <source>Show the photo pixel for pixel</source>
        <translation>Das Foto Pixel für Pixel zeigen</translation>
    </message>
    <message>
        <source>Zoom &amp;In	Ctrl++</source>
        <translation>&amp;Vergrößern	Ctrl++</translation>
    </message>
    <message>
        <source>Enlarge the view</source>
        <translation>Die Ansicht vergrößern</translation>
    </message>
    <message>
        <source>Zoom &amp;Out	Ctrl+-</source>
        <translation>Ver&amp;kleinern	Ctrl+-</translation>
    </message>
    <message>
        <source>Reduce the view</source>
        <translation>Die Ansicht verkleinern</translation>
    </message>
    <message>
        <source>New	Ctrl+N</source>
        <translation>Neu	Ctrl+N</translation>
    </message>
    <message>
        <source>&amp;Keep Frame When Stepping</source>
        <translation>Rahmen beim Blättern be&amp;halten</translation>
    </message>
    <message>
        <source>Keep the frame, on the next photo&apos;s block grid, when stepping through the folder</source>
        <translation>Beim Blättern durch den Ordner den Rahmen behalten, auf dem Blockraster des nächsten Fotos</translation>
    </message>
    <message>
        <source>Show the photo&apos;s size, date, camera and exposure</source>
        <translation>Größe, Datum, Kamera und Belichtung des Fotos zeigen</translation>
    </message>
    <message>
        <source>F&amp;ull Screen	F11</source>
        <translation>Vo&amp;llbild	F11</translation>
    </message>
    <message>
        <source>Show the window on the whole screen; Escape leaves it</source>
        <translation>Das Fenster auf dem ganzen Bildschirm zeigen; Esc beendet das</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Werkzeugleiste</translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation>&amp;Werkzeugleiste</translation>
    </message>
    <message>
        <source>Show or hide the toolbar</source>
        <translation>Die Werkzeugleiste ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Ready</source>
        <translation>Bereit</translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation>&amp;Statusleiste</translation>
    </message>
    <message>
        <source>Show or hide the status bar</source>
        <translation>Die Statusleiste ein- oder ausblenden</translation>
    </message>
    <message>
        <source>Open this document</source>
        <translation>Dieses Dokument öffnen</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Project</source>
        <translation>&amp;Projekt</translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Image</source>
        <translation>B&amp;ild</translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation>&amp;Ansicht</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Activate this window</source>
        <translation>Dieses Fenster aktivieren</translation>
    </message>
    <message>
        <source>Cannot load image</source>
        <translation>Bild kann nicht geladen werden</translation>
    </message>
    <message>
        <source>%1 is stored turned: its camera recorded orientation %2. %3 Rotate Upright turns the file itself, without loss, so that every program shows it upright.</source>
        <translation>%1 ist gedreht gespeichert: Seine Kamera hat die Ausrichtung %2 vermerkt. %3 Aufrichten dreht die Datei selbst, verlustfrei, sodass jedes Programm das Foto aufrecht zeigt.</translation>
    </message>
    <message>
        <source>It is shown upright here.</source>
        <translation>Hier wird es aufrecht gezeigt.</translation>
    </message>
    <message>
        <source>Pasted picture: frames are still cut from %1</source>
        <translation>Eingefügtes Bild: Rahmen werden weiterhin aus %1 geschnitten</translation>
    </message>
    <message>
        <source>the file ends early</source>
        <translation>die Datei endet vorzeitig</translation>
    </message>
    <message>
        <source>Frames above where it ends can still be saved (in a progressive photo, none can).</source>
        <translation>Rahmen oberhalb der Stelle, an der sie endet, lassen sich noch speichern (bei einem progressiven Foto keine).</translation>
    </message>
    <message>
        <source>Frames are saved only where the file shows that the damage cannot reach them.</source>
        <translation>Rahmen werden nur gespeichert, wo die Datei zeigt, dass der Schaden sie nicht erreichen kann.</translation>
    </message>
    <message>
        <source>%1 is damaged: %2. %3</source>
        <translation>%1 ist beschädigt: %2. %3</translation>
    </message>
    <message>
        <source>About Quiltwin</source>
        <translation>Info über Quiltwin</translation>
    </message>
    <message>
        <source>Still working: Quiltwin closes when the file is done</source>
        <translation>Noch in Arbeit: Quiltwin schließt, sobald die Datei fertig ist</translation>
    </message>
    <message>
        <source>The project holds %1 frames that were not saved as a grid.

Quit anyway?</source>
        <translation>Das Projekt enthält %1 Rahmen, die nicht als Raster gespeichert wurden.

Trotzdem beenden?</translation>
    </message>
    <message>
        <source>Save changes to %1?</source>
        <translation>Änderungen an %1 speichern?</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Huffman default</source>
        <translation>Huffman-Standard</translation>
    </message>
    <message>
        <source>Huffman optimized</source>
        <translation>Huffman optimiert</translation>
    </message>
    <message>
        <source>Arithmetic</source>
        <translation>Arithmetisch</translation>
    </message>
    <message>
        <source>None</source>
        <translation>Keine</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alle</translation>
    </message>
    <message>
        <source>No Legend</source>
        <translation>Keine Legende</translation>
    </message>
    <message>
        <source>Drop Legend 1</source>
        <translation>Legende 1 einsetzen</translation>
    </message>
    <message>
        <source>Drop Legend 2</source>
        <translation>Legende 2 einsetzen</translation>
    </message>
    <message>
        <source>Drop Legend 3</source>
        <translation>Legende 3 einsetzen</translation>
    </message>
    <message>
        <source>Drop Logo</source>
        <translation>Logo einsetzen</translation>
    </message>
    <message>
        <source>Define Frame</source>
        <translation>Rahmen festlegen</translation>
    </message>
    <message>
        <source>Fit photos larger than their window</source>
        <translation>Fotos, die größer als ihr Fenster sind, einpassen</translation>
    </message>
    <message>
        <source>Show photos upright, as their camera&apos;s orientation tag asks</source>
        <translation>Fotos aufrecht zeigen, wie es die Ausrichtungsangabe ihrer Kamera verlangt</translation>
    </message>
    <message>
        <source>A photo turned in place keeps its file&apos;s date</source>
        <translation>Ein an Ort und Stelle gedrehtes Foto behält das Datum seiner Datei</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Save</source>
        <translation>&amp;Speichern</translation>
    </message>
    <message>
        <source>&amp;Load</source>
        <translation>&amp;Laden</translation>
    </message>
    <message>
        <source>Cannot save the settings</source>
        <translation>Die Einstellungen können nicht gespeichert werden</translation>
    </message>
    <message>
        <source>JPEG Error</source>
        <translation>JPEG-Fehler</translation>
    </message>
    <message>
        <source>We do not support non-RGB color spaces</source>
        <translation>Andere Farbräume als RGB werden nicht unterstützt</translation>
    </message>
    <message>
        <source>Failed to create a DIB Handle</source>
        <translation>Ein DIB-Handle konnte nicht erzeugt werden</translation>
    </message>
    <message>
        <source>Opening...</source>
        <translation>Wird geöffnet...</translation>
    </message>
    <message>
        <source>%1 is a small file that declares a very large image.
%2

Open it anyway?</source>
        <translation>%1 ist eine kleine Datei, die ein sehr großes Bild angibt.
%2

Trotzdem öffnen?</translation>
    </message>
    <message>
        <source>Image is too large</source>
        <translation>Das Bild ist zu groß</translation>
    </message>
    <message>
        <source>Cannot load these images</source>
        <translation>Diese Bilder können nicht geladen werden</translation>
    </message>
    <message>
        <source>loading the full image...</source>
        <translation>das ganze Bild wird geladen...</translation>
    </message>
    <message>
        <source>the file changed after it was opened</source>
        <translation>die Datei hat sich nach dem Öffnen geändert</translation>
    </message>
    <message>
        <source>QUILTWIN Document%1</source>
        <translation>QUILTWIN Dokument%1</translation>
    </message>
    <message>
        <source>There is not enough memory for this work.</source>
        <translation>Für diese Arbeit reicht der Speicher nicht.</translation>
    </message>
    <message>
        <source>The work could not be started: %1</source>
        <translation>Die Arbeit konnte nicht begonnen werden: %1</translation>
    </message>
    <message>
        <source>The work failed: %1</source>
        <translation>Die Arbeit ist fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>The work failed.</source>
        <translation>Die Arbeit ist fehlgeschlagen.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Abbrechen</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Project - Add Frame</source>
        <translation>Projekt - Rahmen hinzufügen</translation>
    </message>
    <message>
        <source>Project - Show Frame List</source>
        <translation>Projekt - Rahmenliste anzeigen</translation>
    </message>
    <message>
        <source>Nr.</source>
        <translation>Nr.</translation>
    </message>
    <message>
        <source>Filename</source>
        <translation>Dateiname</translation>
    </message>
    <message>
        <source>Cropspec</source>
        <translation>Ausschnitt</translation>
    </message>
    <message>
        <source>Block</source>
        <translation>Block</translation>
    </message>
    <message>
        <source>Lo.</source>
        <translation>Lo.</translation>
    </message>
    <message>
        <source>Le.</source>
        <translation>Le.</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>%1 Frames in List</source>
        <translation>%1 Rahmen in der Liste</translation>
    </message>
    <message>
        <source>Delete Frames</source>
        <translation>Rahmen löschen</translation>
    </message>
    <message>
        <source>No Frame selected.</source>
        <translation>Kein Rahmen ausgewählt.</translation>
    </message>
    <message>
        <source>Delete %1 Frames?</source>
        <translation>%1 Rahmen löschen?</translation>
    </message>
    <message>
        <source>Delete Frame Nr. %1?</source>
        <translation>Rahmen Nr. %1 löschen?</translation>
    </message>
    <message>
        <source>Columns</source>
        <translation>Spalten</translation>
    </message>
    <message>
        <source>Rows</source>
        <translation>Zeilen</translation>
    </message>
    <message>
        <source>Spacing</source>
        <translation>Abstand</translation>
    </message>
    <message>
        <source>Horizontal</source>
        <translation>Horizontal</translation>
    </message>
    <message>
        <source>Vertical</source>
        <translation>Vertikal</translation>
    </message>
    <message>
        <source>Define Frame Parameters</source>
        <translation>Rahmenparameter festlegen</translation>
    </message>
    <message>
        <source>Width:</source>
        <translation>Breite:</translation>
    </message>
    <message>
        <source>Height:</source>
        <translation>Höhe:</translation>
    </message>
    <message>
        <source>X-Offset:</source>
        <translation>X-Versatz:</translation>
    </message>
    <message>
        <source>Y-Offset:</source>
        <translation>Y-Versatz:</translation>
    </message>
    <message>
        <source>, grid left out</source>
        <translation>, Raster ausgelassen</translation>
    </message>
    <message>
        <source>, loading the full image...</source>
        <translation>, das ganze Bild wird geladen...</translation>
    </message>
    <message>
        <source>&amp;Move Frame</source>
        <translation>Rahmen &amp;verschieben</translation>
    </message>
    <message>
        <source>Move Frame with Mouse</source>
        <translation>Rahmen mit der Maus verschieben</translation>
    </message>
    <message>
        <source>&amp;Define Frame</source>
        <translation>Rahmen &amp;festlegen</translation>
    </message>
    <message>
        <source>Define Frame Coordinates</source>
        <translation>Rahmenkoordinaten festlegen</translation>
    </message>
    <message>
        <source>&amp;Save Frame As...</source>
        <translation>Rahmen &amp;speichern unter...</translation>
    </message>
    <message>
        <source>Save active frame as new document</source>
        <translation>Den aktiven Rahmen als neues Dokument speichern</translation>
    </message>
    <message>
        <source>Pixel size</source>
        <translation>Pixelgröße</translation>
    </message>
    <message>
        <source>File size</source>
        <translation>Dateigröße</translation>
    </message>
    <message>
        <source>Date taken</source>
        <translation>Aufnahmedatum</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Kamera</translation>
    </message>
    <message>
        <source>Lens</source>
        <translation>Objektiv</translation>
    </message>
    <message>
        <source>Exposure</source>
        <translation>Belichtung</translation>
    </message>
    <message>
        <source>Aperture</source>
        <translation>Blende</translation>
    </message>
    <message>
        <source>ISO</source>
        <translation>ISO</translation>
    </message>
    <message>
        <source>Focal length</source>
        <translation>Brennweite</translation>
    </message>
    <message>
        <source>Orientation</source>
        <translation>Ausrichtung</translation>
    </message>
    <message>
        <source>%1 is being turned with its folder: turn it when that is done</source>
        <translation>%1 wird gerade mit seinem Ordner gedreht: Drehen Sie es, wenn das fertig ist</translation>
    </message>
    <message>
        <source>copy</source>
        <translation>kopiert</translation>
    </message>
    <message>
        <source>print</source>
        <translation>gedruckt</translation>
    </message>
    <message>
        <source>left edge</source>
        <translation>linken Rand</translation>
    </message>
    <message>
        <source>top edge</source>
        <translation>oberen Rand</translation>
    </message>
    <message>
        <source>right edge</source>
        <translation>rechten Rand</translation>
    </message>
    <message>
        <source>bottom edge</source>
        <translation>unteren Rand</translation>
    </message>
    <message>
        <source>%1 at the %2 and %3 at the %4</source>
        <translation>%1 am %2 und %3 am %4</translation>
    </message>
    <message>
        <source>%1 at the %2</source>
        <translation>%1 am %2</translation>
    </message>
    <message>
        <source>Waiting for an answer...</source>
        <translation>Wartet auf eine Antwort...</translation>
    </message>
    <message>
        <source>Save and Load use %1</source>
        <translation>Speichern und Laden verwenden %1</translation>
    </message>
    <message>
        <source>%1 MB (%2 bytes)</source>
        <translation>%1 MB (%2 Bytes)</translation>
    </message>
    <message>
        <source>%1 KB (%2 bytes)</source>
        <translation>%1 KB (%2 Bytes)</translation>
    </message>
    <message>
        <source>1/%1 s</source>
        <translation>1/%1 s</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1, %2</source>
        <translation>%1, %2</translation>
    </message>
    <message>
        <source>upright</source>
        <translation>aufrecht</translation>
    </message>
    <message>
        <source>mirrored left to right</source>
        <translation>links und rechts gespiegelt</translation>
    </message>
    <message>
        <source>mirrored top to bottom</source>
        <translation>oben und unten gespiegelt</translation>
    </message>
    <message>
        <source>%1 x %2</source>
        <translation>%1 × %2</translation>
    </message>
    <message>
        <source>f/%1</source>
        <translation>f/%1</translation>
    </message>
    <message>
        <source>%1 mm</source>
        <translation>%1 mm</translation>
    </message>
    <message>
        <source>not found</source>
        <translation>nicht gefunden</translation>
    </message>
    <message>
        <source>no permission to write it</source>
        <translation>keine Berechtigung, sie zu schreiben</translation>
    </message>
    <message>
        <source>no permission to read it</source>
        <translation>keine Berechtigung, sie zu lesen</translation>
    </message>
    <message>
        <source>it is a folder, not a file</source>
        <translation>das ist ein Ordner, keine Datei</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>the file is read-only</source>
        <translation>die Datei ist schreibgeschützt</translation>
    </message>
    <message>
        <source>its symbolic links go round in a loop</source>
        <translation>ihre symbolischen Verknüpfungen bilden eine Schleife</translation>
    </message>
    <message>
        <source>it is a symbolic link to a missing file</source>
        <translation>das ist eine symbolische Verknüpfung auf eine fehlende Datei</translation>
    </message>
    <message>
        <source>the disk is full, or the file is larger than allowed</source>
        <translation>der Datenträger ist voll, oder die Datei ist größer als erlaubt</translation>
    </message>
    <message>
        <source>the file could not be read</source>
        <translation>die Datei konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>not a JPEG file</source>
        <translation>keine JPEG-Datei</translation>
    </message>
    <message>
        <source>the file is empty</source>
        <translation>die Datei ist leer</translation>
    </message>
    <message>
        <source>its data is corrupt</source>
        <translation>ihre Daten sind beschädigt</translation>
    </message>
    <message>
        <source>a JPEG of a precision this program cannot edit</source>
        <translation>ein JPEG mit einer Genauigkeit, die dieses Programm nicht bearbeiten kann</translation>
    </message>
    <message>
        <source>a lossless or hierarchical JPEG, which this program cannot edit</source>
        <translation>ein verlustfreies oder hierarchisches JPEG, das dieses Programm nicht bearbeiten kann</translation>
    </message>
    <message>
        <source>larger than a JPEG can be (%1 pixels a side)</source>
        <translation>größer, als ein JPEG sein kann (%1 Pixel je Seite)</translation>
    </message>
    <message>
        <source>a colour space this program cannot show</source>
        <translation>ein Farbraum, den dieses Programm nicht zeigen kann</translation>
    </message>
    <message>
        <source>its colour space is %1; only greyscale and colour (YCbCr, RGB) photos can be shown</source>
        <translation>ihr Farbraum ist %1; nur Graustufen- und Farbfotos (YCbCr, RGB) können gezeigt werden</translation>
    </message>
    <message>
        <source>it has more than %1 scans</source>
        <translation>sie hat mehr als %1 Scans</translation>
    </message>
    <message>
        <source>its metadata cannot be read</source>
        <translation>ihre Metadaten können nicht gelesen werden</translation>
    </message>
    <message>
        <source>it needs %1 MiB of memory, more than the limit of %2 MiB</source>
        <translation>sie braucht %1 MiB Speicher, mehr als die Grenze von %2 MiB</translation>
    </message>
    <message>
        <source>an image of %1 x %2 pixels needs %3 MiB from %4 bytes of file: refused as a likely decompression bomb (a larger memory limit allows it)</source>
        <translation>ein Bild von %1 × %2 Pixeln braucht %3 MiB aus %4 Bytes Datei: abgelehnt als wahrscheinliche Dekompressionsbombe (eine höhere Speichergrenze lässt es zu)</translation>
    </message>
    <message>
        <source>out of memory</source>
        <translation>nicht genug Speicher</translation>
    </message>
    <message>
        <source>the grid and its frame need %1 MiB of memory, more than the limit of %2 MiB</source>
        <translation>das Raster und sein Rahmen brauchen %1 MiB Speicher, mehr als die Grenze von %2 MiB</translation>
    </message>
    <message>
        <source>the frame or the pasted image lies outside the photo</source>
        <translation>der Rahmen oder das eingefügte Bild liegt außerhalb des Fotos</translation>
    </message>
    <message>
        <source>different sampling: the two images divide their colour into blocks differently</source>
        <translation>andere Unterabtastung: die beiden Bilder teilen ihre Farbe verschieden in Blöcke</translation>
    </message>
    <message>
        <source>different colour space: %1</source>
        <translation>anderer Farbraum: %1</translation>
    </message>
    <message>
        <source>the pasted image does not fit the photo&apos;s block layout (its sampling differs)</source>
        <translation>das eingefügte Bild passt nicht in die Blockaufteilung des Fotos (seine Unterabtastung ist anders)</translation>
    </message>
    <message>
        <source>not exact without trimming: the image is %1 pixels high, not a multiple of %2</source>
        <translation>ohne Beschneiden nicht exakt: das Bild ist %1 Pixel hoch, kein Vielfaches von %2</translation>
    </message>
    <message>
        <source>not exact without trimming: the image is %1 pixels wide, not a multiple of %2</source>
        <translation>ohne Beschneiden nicht exakt: das Bild ist %1 Pixel breit, kein Vielfaches von %2</translation>
    </message>
    <message>
        <source>the image is smaller than one block group (%1 x %2 pixels): trimming would leave nothing</source>
        <translation>das Bild ist kleiner als eine Blockgruppe (%1 × %2 Pixel): Beschneiden ließe nichts übrig</translation>
    </message>
    <message>
        <source>a value the chosen coding cannot carry; arithmetic coding can</source>
        <translation>ein Wert, den die gewählte Kodierung nicht tragen kann; arithmetische Kodierung kann es</translation>
    </message>
    <message>
        <source>a value the chosen coding cannot carry</source>
        <translation>ein Wert, den die gewählte Kodierung nicht tragen kann</translation>
    </message>
    <message>
        <source>its quantization tables do not fit a baseline JPEG</source>
        <translation>ihre Quantisierungstabellen passen nicht in ein Baseline-JPEG</translation>
    </message>
    <message>
        <source>it cannot be turned to lie as the photo does: it is damaged, or smaller than one block group, or too large</source>
        <translation>es kann nicht so gedreht werden, wie das Foto liegt: es ist beschädigt, kleiner als eine Blockgruppe oder zu groß</translation>
    </message>
    <message>
        <source>its photo&apos;s block groups are smaller than when it was framed: turned, it is larger than the %1 x %2 planned for it</source>
        <translation>die Blockgruppen seines Fotos sind kleiner als beim Rahmen: gedreht ist er größer als die für ihn geplanten %1 × %2</translation>
    </message>
    <message>
        <source>the comment is %1 bytes long; a comment holds at most 65533</source>
        <translation>der Kommentar ist %1 Bytes lang; ein Kommentar fasst höchstens 65533</translation>
    </message>
    <message>
        <source>The layout needs at least one column and one row, and no negative spacing.</source>
        <translation>Das Layout braucht mindestens eine Spalte und eine Zeile und keinen negativen Abstand.</translation>
    </message>
    <message>
        <source>The layout&apos;s numbers must be at most 65500.</source>
        <translation>Die Zahlen des Layouts dürfen höchstens 65500 sein.</translation>
    </message>
    <message>
        <source>Frame %1 lies outside the 65500-pixel limit of a JPEG image.</source>
        <translation>Rahmen %1 liegt außerhalb der Grenze eines JPEG-Bildes von 65500 Pixeln.</translation>
    </message>
    <message>
        <source>The grid would be %1 x %2 pixels; a JPEG image holds at most 65500 x 65500.</source>
        <translation>Das Raster wäre %1 × %2 Pixel groß; ein JPEG-Bild fasst höchstens 65500 × 65500.</translation>
    </message>
    <message>
        <source>it is damaged where a frame of it lies, and is the grid&apos;s output: it was left as it was; write the grid to another file</source>
        <translation>sie ist beschädigt, wo ein Rahmen aus ihr liegt, und ist die Ausgabe des Rasters: sie blieb, wie sie war; schreiben Sie das Raster in eine andere Datei</translation>
    </message>
    <message>
        <source>cancelled: nothing was written</source>
        <translation>abgebrochen: nichts wurde geschrieben</translation>
    </message>
    <message>
        <source>it changed while its new file was being written (another program replaced or changed it): it was left as it is, and nothing was replaced</source>
        <translation>sie hat sich geändert, während ihre neue Datei geschrieben wurde (ein anderes Programm hat sie ersetzt oder geändert): sie blieb, wie sie ist, und nichts wurde ersetzt</translation>
    </message>
    <message>
        <source>it changed while the frames were being joined</source>
        <translation>sie hat sich geändert, während die Rahmen zusammengefügt wurden</translation>
    </message>
    <message>
        <source>damaged at byte %1</source>
        <translation>beschädigt bei Byte %1</translation>
    </message>
    <message>
        <source>damaged</source>
        <translation>beschädigt</translation>
    </message>
    <message>
        <source>the logo or legend image %1 is missing</source>
        <translation>das Logo- oder Legendenbild %1 fehlt</translation>
    </message>
    <message>
        <source>the logo or legend image %1: %2</source>
        <translation>das Logo- oder Legendenbild %1: %2</translation>
    </message>
    <message>
        <source>cannot write %1: %2</source>
        <translation>%1 kann nicht geschrieben werden: %2</translation>
    </message>
    <message>
        <source>cannot create a new file in the folder %1: %2</source>
        <translation>im Ordner %1 kann keine neue Datei angelegt werden: %2</translation>
    </message>
    <message>
        <source>cannot replace %1: %2</source>
        <translation>%1 kann nicht ersetzt werden: %2</translation>
    </message>
    <message>
        <source>Cannot cut the frame</source>
        <translation>Der Rahmen kann nicht ausgeschnitten werden</translation>
    </message>
    <message>
        <source>Cannot drop the logo</source>
        <translation>Das Logo kann nicht eingefügt werden</translation>
    </message>
    <message>
        <source>Cannot drop legend %1</source>
        <translation>Legende %1 kann nicht eingefügt werden</translation>
    </message>
    <message>
        <source>the frame is exact; %1 is damaged outside it: %2</source>
        <translation>der Rahmen ist exakt; %1 ist außerhalb davon beschädigt: %2</translation>
    </message>
    <message>
        <source>outside the grid of %1 x %2</source>
        <translation>außerhalb des Rasters von %1 × %2</translation>
    </message>
    <message>
        <source>cannot read the source</source>
        <translation>die Quelle kann nicht gelesen werden</translation>
    </message>
    <message>
        <source>cannot be turned upright</source>
        <translation>kann nicht aufgerichtet werden</translation>
    </message>
    <message>
        <source>no logo</source>
        <translation>kein Logo</translation>
    </message>
    <message>
        <source>no legend %1</source>
        <translation>keine Legende %1</translation>
    </message>
    <message>
        <source>cannot make the grid</source>
        <translation>das Raster kann nicht erzeugt werden</translation>
    </message>
    <message>
        <source>not placed: the grid could not be made from the first frame</source>
        <translation>nicht platziert: das Raster konnte aus dem ersten Rahmen nicht erzeugt werden</translation>
    </message>
    <message>
        <source>not placed</source>
        <translation>nicht platziert</translation>
    </message>
    <message>
        <source>placed in grey: the grid is greyscale, as its first frame</source>
        <translation>in Grau platziert: das Raster ist in Graustufen, wie sein erster Rahmen</translation>
    </message>
    <message>
        <source>turned upright and trimmed to %1 x %2: a partial block group cannot move</source>
        <translation>aufgerichtet und auf %1 × %2 beschnitten: eine angeschnittene Blockgruppe kann sich nicht bewegen</translation>
    </message>
    <message>
        <source>its colours are described by an ICC profile the grid does not carry: they are shown as the grid&apos;s plain colours</source>
        <translation>seine Farben beschreibt ein ICC-Profil, das das Raster nicht trägt: sie werden als die einfachen Farben des Rasters gezeigt</translation>
    </message>
    <message>
        <source>it has no ICC colour profile, the grid has frame 1&apos;s: its colours are shown as that profile describes them</source>
        <translation>er hat kein ICC-Farbprofil, das Raster hat das von Rahmen 1: seine Farben werden gezeigt, wie jenes Profil sie beschreibt</translation>
    </message>
    <message>
        <source>its ICC colour profile is not the grid&apos;s (frame 1&apos;s): its colours are shown as the grid&apos;s profile describes them</source>
        <translation>sein ICC-Farbprofil ist nicht das des Rasters (von Rahmen 1): seine Farben werden gezeigt, wie das Profil des Rasters sie beschreibt</translation>
    </message>
    <message>
        <source>Frame %1 (%2): %3</source>
        <translation>Rahmen %1 (%2): %3</translation>
    </message>
    <message>
        <source>Usage: quiltwin [FILE...]
Shows JPEG photographs with their block grid; cuts frames from them, pastes
a logo and a legend into their corners, turns them and joins them into one
grid, all without loss.

  FILE...      photos to open, each in a window of its own
  --help       this help
  --version    the version

Help &gt; Quick Guide in the window says how; quiltwin-cli does the same
without a window.
</source>
        <translation>Aufruf: quiltwin [DATEI...]
Zeigt JPEG-Fotos mit ihrem Blockraster; schneidet Rahmen aus ihnen aus, fügt
ein Logo und eine Legende in ihre Ecken ein, dreht sie und fügt sie zu einem
Raster zusammen, alles verlustfrei.

  DATEI...     Fotos, die geöffnet werden, jedes in einem eigenen Fenster
  --help       diese Hilfe
  --version    die Version

Hilfe &gt; Kurzanleitung im Fenster sagt, wie; quiltwin-cli tut dasselbe
ohne Fenster.
</translation>
    </message>
    <message>
        <source>&amp;Photo Info...	Ctrl+I</source>
        <translation>Foto-&amp;Info...	Ctrl+I</translation>
    </message>
    <message>
        <source>&amp;Keyboard Shortcuts</source>
        <translation>&amp;Tastenkürzel</translation>
    </message>
    <message>
        <source>List every key and what it does</source>
        <translation>Jede Taste und was sie tut</translation>
    </message>
    <message>
        <source>&amp;Quick Guide	F1</source>
        <translation>&amp;Kurzanleitung	F1</translation>
    </message>
    <message>
        <source>How to cut a frame, join frames and turn a photo</source>
        <translation>Wie man einen Rahmen ausschneidet, Rahmen zusammenfügt und ein Foto dreht</translation>
    </message>
    <message>
        <source>Quiltwin Windows Application</source>
        <translation>Quiltwin Windows-Anwendung</translation>
    </message>
    <message>
        <source>CAP</source>
        <translation>GROSS</translation>
    </message>
    <message>
        <source>NUM</source>
        <translation>NUM</translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation>ROLLEN</translation>
    </message>
    <message>
        <source>&lt;b&gt;Quiltwin Application Version %1&lt;/b&gt;&lt;br&gt;&lt;br&gt;Lossless cropping and joining of JPEG files uses the DCT coefficient&lt;br&gt;transfer of the JPEG codec library, in code written from its public&lt;br&gt;interface by the Quiltwin developers.&lt;br&gt;&lt;br&gt;Please send reports, comments and questions&lt;br&gt;to the Quiltwin developers through the project&apos;s&lt;br&gt;issue tracker.</source>
        <translation>&lt;b&gt;Quiltwin-Anwendung Version %1&lt;/b&gt;&lt;br&gt;&lt;br&gt;Das verlustfreie Zuschneiden und Zusammenfügen von JPEG-Dateien nutzt die&lt;br&gt;Übertragung der DCT-Koeffizienten der JPEG-Codec-Bibliothek, in Code, den die&lt;br&gt;Quiltwin-Entwickler nach ihrer öffentlichen Schnittstelle geschrieben haben.&lt;br&gt;&lt;br&gt;Berichte, Anmerkungen und Fragen senden Sie bitte&lt;br&gt;über den Issue-Tracker des Projekts&lt;br&gt;an die Quiltwin-Entwickler.</translation>
    </message>
    <message>
        <source>Quiltwin Application</source>
        <translation>Quiltwin-Anwendung</translation>
    </message>
    <message>
        <source> Options Preset </source>
        <translation> Vorgaben </translation>
    </message>
    <message>
        <source> Entropy Coding Method </source>
        <translation> Entropiekodierung </translation>
    </message>
    <message>
        <source> Marker Copy Option </source>
        <translation> Marker kopieren </translation>
    </message>
    <message>
        <source> Opening </source>
        <translation> Öffnen </translation>
    </message>
    <message>
        <source> Define Size </source>
        <translation> Größe festlegen </translation>
    </message>
    <message>
        <source> File Comment </source>
        <translation> Dateikommentar </translation>
    </message>
    <message>
        <source> File Comment (%1) </source>
        <translation> Dateikommentar (%1) </translation>
    </message>
    <message>
        <source> Frame Parameters </source>
        <translation> Rahmenparameter </translation>
    </message>
    <message>
        <source>Next photo in the folder</source>
        <translation>Nächstes Foto im Ordner</translation>
    </message>
    <message>
        <source>Previous photo in the folder</source>
        <translation>Voriges Foto im Ordner</translation>
    </message>
    <message>
        <source>First photo in the folder</source>
        <translation>Erstes Foto im Ordner</translation>
    </message>
    <message>
        <source>Last photo in the folder</source>
        <translation>Letztes Foto im Ordner</translation>
    </message>
    <message>
        <source>Keyboard Shortcuts</source>
        <translation>Tastenkürzel</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Keys</source>
        <translation>Tasten</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>Move an armed frame one block group aside (after Move Frame)</source>
        <translation>Einen bereiten Rahmen um eine Blockgruppe zur Seite schieben (nach „Rahmen verschieben“)</translation>
    </message>
    <message>
        <source>Leave the full screen</source>
        <translation>Das Vollbild verlassen</translation>
    </message>
    <message>
        <source>Quick Guide</source>
        <translation>Kurzanleitung</translation>
    </message>
    <message>
        <source>T&amp;humbnail Strip</source>
        <translation>&amp;Miniaturleiste</translation>
    </message>
    <message>
        <source>Show the photos of the folder along the bottom of each photo&apos;s window</source>
        <translation>Die Fotos des Ordners am unteren Rand jedes Fotofensters zeigen</translation>
    </message>
    <message>
        <source>Sli&amp;deshow	F5</source>
        <translation>&amp;Diashow	F5</translation>
    </message>
    <message>
        <source>Show the folder&apos;s photos one after the other on the whole screen; Space pauses, Escape ends</source>
        <translation>Die Fotos des Ordners nacheinander auf dem ganzen Bildschirm zeigen; die Leertaste hält an, Escape beendet</translation>
    </message>
    <message>
        <source> s per photo</source>
        <translation> s je Foto</translation>
    </message>
    <message>
        <source>Sli&amp;deshow:</source>
        <translation>&amp;Diashow:</translation>
    </message>
    <message>
        <source>a file of that name is already there</source>
        <translation>eine Datei dieses Namens gibt es schon</translation>
    </message>
    <message>
        <source>&quot;%1&quot; cannot be a file&apos;s name</source>
        <translation>„%1“ kann kein Dateiname sein</translation>
    </message>
    <message>
        <source>Re&amp;name...	F2</source>
        <translation>Umbe&amp;nennen...	F2</translation>
    </message>
    <message>
        <source>Give the photo&apos;s file another name in its folder</source>
        <translation>Der Datei des Fotos einen anderen Namen in ihrem Ordner geben</translation>
    </message>
    <message>
        <source>&amp;Move to Folder...</source>
        <translation>In &amp;Ordner verschieben...</translation>
    </message>
    <message>
        <source>Move the photo&apos;s file into another folder and show the next photo</source>
        <translation>Die Datei des Fotos in einen anderen Ordner verschieben und das nächste Foto zeigen</translation>
    </message>
    <message>
        <source>Cop&amp;y to Folder...</source>
        <translation>In Ordner &amp;kopieren...</translation>
    </message>
    <message>
        <source>Copy the photo&apos;s file into another folder</source>
        <translation>Die Datei des Fotos in einen anderen Ordner kopieren</translation>
    </message>
    <message>
        <source>Move to &amp;Trash	Del</source>
        <translation>In den &amp;Papierkorb	Del</translation>
    </message>
    <message>
        <source>Move the photo&apos;s file to the desktop&apos;s trash and show the next photo</source>
        <translation>Die Datei des Fotos in den Papierkorb der Arbeitsumgebung legen und das nächste Foto zeigen</translation>
    </message>
    <message>
        <source>Save &amp;Turned As</source>
        <translation>&amp;Gedreht speichern unter</translation>
    </message>
    <message>
        <source>Turn or flip the photo into a new file, without loss; the photo stays as it is</source>
        <translation>Das Foto verlustfrei gedreht oder gespiegelt in eine neue Datei schreiben; das Foto bleibt, wie es ist</translation>
    </message>
    <message>
        <source>Rotated &amp;Right...</source>
        <translation>Nach &amp;rechts gedreht...</translation>
    </message>
    <message>
        <source>Rotated &amp;Left...</source>
        <translation>Nach &amp;links gedreht...</translation>
    </message>
    <message>
        <source>Rotated &amp;180...</source>
        <translation>Um &amp;180° gedreht...</translation>
    </message>
    <message>
        <source>Flipped &amp;Horizontally...</source>
        <translation>&amp;Horizontal gespiegelt...</translation>
    </message>
    <message>
        <source>Flipped &amp;Vertically...</source>
        <translation>&amp;Vertikal gespiegelt...</translation>
    </message>
    <message>
        <source>&amp;Upright...</source>
        <translation>&amp;Aufgerichtet...</translation>
    </message>
    <message>
        <source>Another photo is shown now: nothing was done</source>
        <translation>Inzwischen wird ein anderes Foto gezeigt: nichts wurde getan</translation>
    </message>
    <message>
        <source>Move %1 to the trash?</source>
        <translation>%1 in den Papierkorb verschieben?</translation>
    </message>
    <message>
        <source>It can be put back from the trash of the file manager.</source>
        <translation>Aus dem Papierkorb der Dateiverwaltung lässt es sich zurückholen.</translation>
    </message>
    <message>
        <source>&amp;Do not ask again</source>
        <translation>&amp;Nicht mehr fragen</translation>
    </message>
    <message>
        <source>Moving %1 to the trash...</source>
        <translation>%1 wird in den Papierkorb verschoben...</translation>
    </message>
    <message>
        <source>Cannot move the photo to the trash</source>
        <translation>Das Foto kann nicht in den Papierkorb verschoben werden</translation>
    </message>
    <message>
        <source>%1: the desktop&apos;s trash does not take it; the file is left as it was.</source>
        <translation>%1: der Papierkorb der Arbeitsumgebung nimmt es nicht an; die Datei bleibt, wie sie war.</translation>
    </message>
    <message>
        <source>Moved %1 to the trash</source>
        <translation>%1 in den Papierkorb verschoben</translation>
    </message>
    <message>
        <source>Rename</source>
        <translation>Umbenennen</translation>
    </message>
    <message>
        <source>New name for %1:</source>
        <translation>Neuer Name für %1:</translation>
    </message>
    <message>
        <source>Renaming %1...</source>
        <translation>%1 wird umbenannt...</translation>
    </message>
    <message>
        <source>Cannot rename the photo</source>
        <translation>Das Foto kann nicht umbenannt werden</translation>
    </message>
    <message>
        <source>Renamed to %1</source>
        <translation>Umbenannt in %1</translation>
    </message>
    <message>
        <source>Move to Folder</source>
        <translation>In Ordner verschieben</translation>
    </message>
    <message>
        <source>Moving %1...</source>
        <translation>%1 wird verschoben...</translation>
    </message>
    <message>
        <source>Cannot move the photo</source>
        <translation>Das Foto kann nicht verschoben werden</translation>
    </message>
    <message>
        <source>Moved %1 to %2</source>
        <translation>%1 nach %2 verschoben</translation>
    </message>
    <message>
        <source>Copy to Folder</source>
        <translation>In Ordner kopieren</translation>
    </message>
    <message>
        <source>Copying %1...</source>
        <translation>%1 wird kopiert...</translation>
    </message>
    <message>
        <source>Cannot copy the photo</source>
        <translation>Das Foto kann nicht kopiert werden</translation>
    </message>
    <message>
        <source>Copied %1 to %2</source>
        <translation>%1 nach %2 kopiert</translation>
    </message>
    <message>
        <source>Saved the turned photo as %1</source>
        <translation>Das gedrehte Foto wurde als %1 gespeichert</translation>
    </message>
    <message>
        <source>; left out: %1</source>
        <translation>; weggelassen: %1</translation>
    </message>
    <message>
        <source>rotated 180 degrees</source>
        <translation>um 180 Grad gedreht</translation>
    </message>
    <message>
        <source>mirrored left to right and rotated 90 degrees anticlockwise</source>
        <translation>links-rechts gespiegelt und um 90 Grad gegen den Uhrzeigersinn gedreht</translation>
    </message>
    <message>
        <source>rotated 90 degrees clockwise</source>
        <translation>um 90 Grad im Uhrzeigersinn gedreht</translation>
    </message>
    <message>
        <source>mirrored left to right and rotated 90 degrees clockwise</source>
        <translation>links-rechts gespiegelt und um 90 Grad im Uhrzeigersinn gedreht</translation>
    </message>
    <message>
        <source>rotated 90 degrees anticlockwise</source>
        <translation>um 90 Grad gegen den Uhrzeigersinn gedreht</translation>
    </message>
    <message>
        <source>%1° S</source>
        <translation>%1° S</translation>
    </message>
    <message>
        <source>%1° N</source>
        <translation>%1° N</translation>
    </message>
    <message>
        <source>%1° W</source>
        <translation>%1° W</translation>
    </message>
    <message>
        <source>%1° E</source>
        <translation>%1° O</translation>
    </message>
    <message>
        <source>%1; %2 m above sea level</source>
        <translation>%1; %2 m über dem Meeresspiegel</translation>
    </message>
    <message>
        <source>%1 (stored %2 x %3)</source>
        <translation>%1 (gespeichert %2 x %3)</translation>
    </message>
    <message>
        <source>Position</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>shown as stored (upright it would be %1)</source>
        <translation>gezeigt wie gespeichert (aufrecht wäre es %1)</translation>
    </message>
    <message>
        <source>Camera, lens and exposure</source>
        <translation>Kamera, Objektiv und Belichtung</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Datum</translation>
    </message>
    <message>
        <source>File</source>
        <translation>Datei</translation>
    </message>
    <message>
        <source>Field</source>
        <translation>Feld</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>not placed: its chroma sampling is %1, the grid&apos;s %2 (a grid holds one sampling, that of its first frame)</source>
        <translation>nicht platziert: seine Farbunterabtastung ist %1, die des Rasters %2 (ein Raster hat nur eine, die seines ersten Rahmens)</translation>
    </message>
    <message>
        <source>F&amp;it</source>
        <translation>&amp;Einpassen</translation>
    </message>
    <message>
        <source>As many columns and rows as the frames need</source>
        <translation>So viele Spalten und Zeilen, wie die Rahmen brauchen</translation>
    </message>
    <message>
        <source>Frame &amp;Guides</source>
        <translation>Rahmen-Hilfsli&amp;nien</translation>
    </message>
    <message>
        <source>Show the rule of thirds inside a frame while it is drawn or moved</source>
        <translation>Die Drittelregel in einem Rahmen zeigen, während er gezogen oder verschoben wird</translation>
    </message>
    <message>
        <source>Frame &amp;Aspect</source>
        <translation>Seitenver&amp;hältnis</translation>
    </message>
    <message>
        <source>&amp;Free</source>
        <translation>&amp;Frei</translation>
    </message>
    <message>
        <source>&amp;Original</source>
        <translation>&amp;Original</translation>
    </message>
    <message>
        <source>&amp;Custom...</source>
        <translation>&amp;Eigenes...</translation>
    </message>
    <message>
        <source>&amp;Custom (%1)...</source>
        <translation>&amp;Eigenes (%1)...</translation>
    </message>
    <message>
        <source>Width : height (for example 7:5):</source>
        <translation>Breite : Höhe (zum Beispiel 7:5):</translation>
    </message>
    <message>
        <source>Frame Aspect</source>
        <translation>Rahmenseitenverhältnis</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is no aspect: give width and height, each from 1 to 1000 (7:5):</source>
        <translation>„%1“ ist kein Seitenverhältnis: Breite und Höhe, jede von 1 bis 1000 (7:5):</translation>
    </message>
    <message>
        <source>The logo will not go into this frame: %1</source>
        <translation>Das Logo passt nicht in diesen Rahmen: %1</translation>
    </message>
    <message>
        <source>The legend will not go into this frame: %1</source>
        <translation>Die Legende passt nicht in diesen Rahmen: %1</translation>
    </message>
    <message>
        <source>&lt;h3&gt;What Quiltwin does&lt;/h3&gt;&lt;p&gt;Quiltwin cuts frames out of JPEG photographs, pastes a logo and a legend into their corners, turns and mirrors them, and joins frames of many photos into one grid, all without loss: the compressed blocks of the photo are copied as they are, so not one pixel changes. Open a photo with File &amp;gt; Open, or drop it on the window; View &amp;gt; Block Grid shows the blocks a frame&apos;s edges snap to.&lt;/p&gt;&lt;h3&gt;A frame&lt;/h3&gt;&lt;p&gt;Draw the frame on the photo with the mouse, or type its size and place through Define Frame in the photo&apos;s context menu (the right mouse button); Move Frame there moves it whole. Its left and top edges sit on the block grid, and the status bar shows it as WxH+X+Y. Options &amp;gt; Frame Aspect keeps it at 4:5, 3:2, 16:9 or any aspect exactly, and View &amp;gt; Frame Guides shows the rule of thirds while you draw. File &amp;gt; Save Frame As writes it as a new JPEG file, with the logo and the legend chosen in the Options menu in its bottom corners, which the frame shows before you save.&lt;/p&gt;&lt;h3&gt;A join&lt;/h3&gt;&lt;p&gt;Project &amp;gt; Add Frame collects the frame shown, with its logo and legend, for a grid; add frames of as many photos as you like (up to 20). Project &amp;gt; Show Frame List shows and removes them, and Project &amp;gt; Save Project As lays them out in columns and rows and writes the grid as one JPEG file.&lt;/p&gt;&lt;h3&gt;A turn&lt;/h3&gt;&lt;p&gt;The Image menu turns and mirrors the photo&apos;s file itself, without loss. Rotate Upright turns a photo stored turned as its camera&apos;s orientation tag asks, so that every program shows it upright, and Turn Folder Upright does so for every such photo of its folder. Where the photo&apos;s size is not a whole number of block groups, a turn can be exact only by leaving out the partial group at the edge; Quiltwin asks first.&lt;/p&gt;&lt;h3&gt;Looking through a folder&lt;/h3&gt;&lt;p&gt;Space and Backspace show the next and previous photo of the folder (Home and End the first and last); the strip along the bottom of the window shows them all, and a click shows one. F11 shows the photo alone on the screen and F5 runs a slideshow there (Space pauses, Escape ends). In the File menu, Move to Trash (Delete) puts the photo in the desktop&apos;s trash, Rename (F2) renames it, and Move to Folder and Copy to Folder put it elsewhere; Image &amp;gt; Save Turned As writes a turned copy. View &amp;gt; Photo Info (Ctrl+I) shows everything the file records, its GPS position among it.&lt;/p&gt;&lt;h3&gt;More&lt;/h3&gt;&lt;p&gt;Help &amp;gt; Keyboard Shortcuts lists every key. The command-line tool quiltwin-cli crops, stamps, joins and turns many files at once without a window.&lt;/p&gt;</source>
        <translation>&lt;h3&gt;Was Quiltwin tut&lt;/h3&gt;&lt;p&gt;Quiltwin schneidet Rahmen aus JPEG-Fotos aus, fügt ein Logo und eine Legende in ihre Ecken ein, dreht und spiegelt sie und fügt Rahmen vieler Fotos zu einem Raster zusammen, alles verlustfrei: Die komprimierten Blöcke des Fotos werden unverändert übernommen, kein Pixel ändert sich. Öffnen Sie ein Foto mit Datei &amp;gt; Öffnen oder ziehen Sie es auf das Fenster; Ansicht &amp;gt; Blockraster zeigt die Blöcke, an denen die Kanten eines Rahmens einrasten.&lt;/p&gt;&lt;h3&gt;Ein Rahmen&lt;/h3&gt;&lt;p&gt;Ziehen Sie den Rahmen mit der Maus auf dem Foto auf, oder geben Sie seine Größe und Lage über „Rahmen festlegen“ im Kontextmenü des Fotos ein (rechte Maustaste); „Rahmen verschieben“ dort verschiebt ihn ganz. Seine linke und obere Kante liegen auf dem Blockraster, und die Statusleiste zeigt ihn als BxH+X+Y. Optionen &amp;gt; Seitenverhältnis hält ihn genau bei 4:5, 3:2, 16:9 oder jedem anderen Seitenverhältnis, und Ansicht &amp;gt; Rahmen-Hilfslinien zeigt beim Ziehen die Drittelregel. Datei &amp;gt; Rahmen speichern unter schreibt ihn als neue JPEG-Datei, mit dem im Menü Optionen gewählten Logo und der Legende in seinen unteren Ecken, die der Rahmen schon vor dem Speichern zeigt.&lt;/p&gt;&lt;h3&gt;Ein Raster&lt;/h3&gt;&lt;p&gt;Projekt &amp;gt; Rahmen hinzufügen sammelt den gezeigten Rahmen mit seinem Logo und seiner Legende für ein Raster; fügen Sie Rahmen von beliebig vielen Fotos hinzu (bis zu 20). Projekt &amp;gt; Rahmenliste anzeigen zeigt und entfernt sie, und Projekt &amp;gt; Projekt speichern unter ordnet sie in Spalten und Zeilen an und schreibt das Raster als eine JPEG-Datei.&lt;/p&gt;&lt;h3&gt;Eine Drehung&lt;/h3&gt;&lt;p&gt;Das Menü Bild dreht und spiegelt die Datei des Fotos selbst, verlustfrei. Aufrichten dreht ein gedreht gespeichertes Foto so, wie es die Ausrichtungsangabe seiner Kamera verlangt, damit jedes Programm es aufrecht zeigt, und Ordner aufrichten tut das für jedes solche Foto seines Ordners. Wo die Größe des Fotos keine ganze Zahl von Blockgruppen ist, kann eine Drehung nur exakt sein, wenn die angeschnittene Gruppe am Rand wegfällt; Quiltwin fragt vorher.&lt;/p&gt;&lt;h3&gt;Einen Ordner durchsehen&lt;/h3&gt;&lt;p&gt;Leertaste und Rücktaste zeigen das nächste und das vorige Foto des Ordners (Pos1 und Ende das erste und das letzte); die Leiste am unteren Rand des Fensters zeigt sie alle, und ein Klick zeigt eines. F11 zeigt das Foto allein auf dem Bildschirm, und F5 lässt dort eine Diashow laufen (die Leertaste hält an, Escape beendet). Im Menü Datei legt „In den Papierkorb“ (Entf) das Foto in den Papierkorb der Arbeitsumgebung, Umbenennen (F2) benennt es um, und „In Ordner verschieben“ und „In Ordner kopieren“ legen es anderswo ab; Bild &amp;gt; Gedreht speichern unter schreibt eine gedrehte Kopie. Ansicht &amp;gt; Foto-Info (Strg+I) zeigt alles, was die Datei festhält, darunter ihre GPS-Position.&lt;/p&gt;&lt;h3&gt;Mehr&lt;/h3&gt;&lt;p&gt;Hilfe &amp;gt; Tastenkürzel listet jede Taste. Das Kommandozeilenwerkzeug quiltwin-cli schneidet, stempelt, fügt zusammen und dreht viele Dateien auf einmal ohne Fenster.&lt;/p&gt;</translation>
    </message>
</context>
</TS>
