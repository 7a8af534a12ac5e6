# index.html from its template, given the main window's design that quenla_page_layout wrote
# (LAYOUT) and the application's names (-D on the command line): a build step, since the design
# is known only once the program's layout is compiled.
#   cmake -DLAYOUT=... -DTEMPLATE=... -DOUTPUT=... -DQUENLA_RISING_PICTURE=... -P configure_page.cmake
include(${LAYOUT})
configure_file(${TEMPLATE} ${OUTPUT} @ONLY)
