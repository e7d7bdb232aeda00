# The layers of src/ and app/, each with the layers it uses directly; a layer may use what
# those use in turn, and nothing else. The build links by this list, and
# scripts/check-layers.sh reads it to refuse an include that points elsewhere.
qel_layer(base)
qel_layer(panel base)
qel_layer(shared panel)
# The platform's service stand-ins and the data collection behind the data link port.
qel_layer(services shared)
qel_layer(collection services)
# The subsystems: shiftdata is the common base of both pictures, the efficiency picture
# holds the window parts and the chart, the host hosts both pictures.
qel_layer(shiftdata shared)
qel_layer(standard shiftdata)
qel_layer(chart shared)
qel_layer(window chart)
qel_layer(efficiency shiftdata window chart)
qel_layer(host standard efficiency)
qel_layer(demo collection)
# The panel session, the headless script runner and the dump.
qel_layer(runtime host demo)
qel_layer(qt runtime)
# The chart view program's web engine views, which the panel's process never links.
qel_layer(webview qt)
qel_layer(app qt webview)
