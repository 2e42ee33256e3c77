// Shared by the shipped report templates: texts, tables and the element's
// values as the program gives them (mainApp.ElementReport).
// Texts for the page: everything placed into the document is escaped, a
// missing or non-finite number gives no text at all.
function Esc(t) {
  return String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;').replace(/"/g, '&quot;');
}
function Has(v) { return v !== undefined && v !== null && v !== ''; }
// A value that rounds to zero is written without a sign ("0.000", never
// "-0.000"). Rounded half away from zero as the number reads, not by its
// binary value: 0.075 gives "0.08" as 0.125 gives "0.13".
function Num(v, decimals) {
  var n = Number(v);
  if (!Has(v) || !isFinite(n)) return '';
  var a = Math.abs(n), text = String(a);
  if (text.indexOf('e') < 0) a = Number(Math.round(Number(text + 'e' + decimals)) + 'e-' + decimals);
  var t = (n < 0 ? -a : a).toFixed(decimals);
  return /^-0(\.0*)?$/.test(t) ? t.slice(1) : t;
}
// A number with at most the given decimals, trailing zeros dropped.
function Short(v, decimals) {
  var t = Num(v, decimals);
  return t.indexOf('.') < 0 ? t : t.replace(/0+$/, '').replace(/\.$/, '');
}
function Global(name) { return typeof window[name] === 'undefined' ? null : window[name]; }
// The model writes "not set" where a name was never given; the page
// writes "<<nicht gesetzt>>" for a missing customer.
function Given(v) {
  if (!Has(v)) return '';
  var t = String(v).trim();
  return t === 'not set' || t === '<<nicht gesetzt>>' ? '' : t;
}
// A text with each figure tied by no-break spaces to its unit ("20 m",
// "500 kg/m³", "0.217 W/m²K") and to the label before it ("WLS 035",
// "λ 0,035", "sd = 20 m", "≤ 1000 kg/m³", "DIN 4108-2"): no layout breaks
// a figure from either, in a layer's name or in a sentence.
function Figures(t) {
  return String(t)
      .replace(/(^|[\s(])(WLS|WLG|sd|DIN|[λµμρ≤≥])( =)? (?=\d)/g, function (all, before, label, equals) {
        return before + label + (equals ? '\u00a0=' : '') + '\u00a0';
      })
      .replace(/(\d) (?=(?:mm|cm|m|kg\/m³|%|m²K\/W|W\/m²K|W\/\(m²K\)|°C)(?:[\s),;.]|$))/g, '$1\u00a0');
}
// The report's date and the program that made it ("16.12.2026, Merulin
// 3.0.0.0"), placed into the element of that id: the day the program
// made the report, which every printed page names, else today.
function PutDate(id) {
  var date = new Date();
  Put(id, Esc(Given(Global('sReportDate')) ||
              date.getDate() + '.' + (date.getMonth() + 1) + '.' + date.getFullYear()) +
      (Given(Global('sAppName')) ? ', ' + Esc(Global('sAppName')) + ' ' + Esc(Global('sAppVersion') || '') : ''));
}
// Two names alike but for case and blanks.
function Same(a, b) {
  var fold = function (t) { return String(t).replace(/\s+/g, ' ').trim().toLowerCase(); };
  return fold(a) === fold(b);
}
function Join(parts, separator) {
  return parts.map(Given).filter(function (p) { return p !== ''; }).join(separator);
}
function Put(id, html) { var e = document.getElementById(id); if (e) e.innerHTML = html; }
function Row(cells, header) {
  var tag = header ? 'th' : 'td';
  return '<tr>' + cells.map(function (c) {
    var cell = typeof c === 'object' && c !== null ? c : {text: c};
    return '<' + tag + (cell.num ? ' class="num"' : '') + '>' + (cell.html || Esc(cell.text)) + '</' + tag + '>';
  }).join('') + '</tr>';
}
// The heading row in THEAD: printed, and in the word processor's
// documents, it is repeated on every page the table runs onto.
function Table(head, rows) {
  return '<table><thead>' + Row(head, true) + '</thead><tbody>' + rows.join('') + '</tbody></table>';
}
// A heading with the start of what it heads, kept on one page when the
// report is printed: a heading never stands alone at the foot of a page.
function Keep(html) { return '<div class="keep">' + html + '</div>'; }
function Block(lines) {
  var kept = lines.filter(function (l) { return l !== ''; });
  return kept.length ? kept.map(Esc).join('<br>') : '';
}
// The report is made: the body says so (data-ready) once every picture
// of the page has loaded or failed. A print or export before that would
// lay the pages out without the diagrams.
function Ready() {
  var pending = Array.prototype.filter.call(document.images, function (i) { return !i.complete; });
  Promise.all(pending.map(function (i) {
    return new Promise(function (resolve) {
      i.addEventListener('load', resolve);
      i.addEventListener('error', resolve);
    });
  })).then(function () { document.body.setAttribute('data-ready', '1'); });
}
function Ask(object, name) {
  return new Promise(function (resolve) {
    if (!object) { resolve(''); return; }
    object.get(name, function (v) { resolve(Has(v) ? v : ''); });
  });
}
function ElementReport(which) {
  return new Promise(function (resolve) {
    var app = Global('mainApp');
    if (!app || typeof app.ElementReport !== 'function') { resolve(null); return; }
    app.ElementReport(which, function (text) {
      try { resolve(JSON.parse(text)); } catch (e) { resolve(null); }
    });
  });
}

var kCountries = {GERMANY: 'Deutschland', AUSTRIA: 'Österreich'};
var kSources = {POWER: 'Strom', COLE: 'Kohle', OIL: 'Heizöl', GAS: 'Erdgas', GASLIQUID: 'Flüssiggas',
                DISTRICTHEAT: 'Fernwärme (fossil)', WOOD: 'Biomasse'};

// The people and the project: only what is given. The building is named
// by its type as the catalogue's data give it ("Neubau"), or said to have
// none.
function FillPeople(projectName, projectDescription, projectReference) {
  var author = [Join([Global('sUserTitle'), Global('sUserFirstname'), Global('sUserName')], ' '),
                Given(Global('sUserJobtitle')), Given(Global('sUserCompany')), Given(Global('sUserDepartment')),
                Given(Global('sUserStreet')), Join([Global('sUserPostalcode'), Global('sUserCity')], ' '),
                Join([Global('sUserTelephone') ? 'Tel. ' + Global('sUserTelephone') : '',
                      Global('sUserEmail')], ', ')];
  // The client: the company, the name as written ("Hanna Muster"), the
  // address; a name that is the company's (a company alone) once.
  var company = Given(Global('sCustomerCompany'));
  var name = Given(Global('sCustomerFullname')) || Given(Global('sCustomerName'));
  var client = [company, Same(name, company) ? '' : name, Given(Global('sCustomerStreet')),
                Join([Global('sCustomerPostalcode'), Global('sCustomerCity')], ' ')];
  var project = [Given(projectName), Given(projectDescription),
                 Given(projectReference) ? 'Referenz: ' + Given(projectReference) : '',
                 'Gebäudetyp: ' + (Given(Global('sBuildingType')) || 'nicht angegeben')];
  Put('project', Block(project) || 'Keine Projektangaben.');
  Put('author', Block(author) || 'Kein Bearbeiter eingetragen.');
  Put('customer', Block(client) || 'Kein Auftraggeber eingetragen.');
}

// Where a layer's R is not its thickness over its conductivity, the
// reason, shown as a mark on the value and as a note under the table.
var kResistanceNotes = {
  air: 'Ruhende Luftschicht: R nach DIN EN ISO 6946 aus Dicke und Richtung des Wärmestroms, nicht d/λ.',
  // Which μ of a pair the Glaser check took (the program tells which one
  // it took), and so the sd printed.
  muePair: 'Im Glaser-Verfahren gilt von μ-Wert-Paaren der ungünstigere Wert (fett): der kleinere für jede Schicht ' +
           'auf der warmen Seite der ersten Tauwasserebene, auch für die Schicht, an deren Außenseite sie liegt; der ' +
           'größere für jede Schicht von dieser Ebene nach außen. sd = μ · d mit dem angesetzten Wert.'
};

// A μ pair with the value the Glaser check took in bold, and the mark of
// the note that states the rule.
function UsedPair(l, Marked) {
  var first = Number(l.glaserMueValue) === Number(l.mue1);
  var a = Esc(Num(l.mue1, 0)), b = Esc(Num(l.mue2, 0));
  var cell = Marked('', 'muePair');
  cell.html = (first ? '<b>' + a + '</b>' : a) + '\u00a0/\u00a0' + (first ? b : '<b>' + b + '</b>') + cell.html;
  return cell;
}

function LayerTable(report) {
  var rows = [], notes = [];
  var sections = report.sections || [];
  var layers = sections.reduce(function (n, s) { return n + (s.layers || []).length; }, 0);
  if (!layers) return '<p>Für dieses Bauteil sind keine Schichten gespeichert.</p>';
  sections.forEach(function (s) {
    if (sections.length > 1)
      rows.push('<tr><td colspan="9"><b>' + Esc(Given(s.name) || 'Bereich') + '</b>, Flächenanteil ' +
                Esc(Num(s.share * 100, 1)) + '\u00a0%</td></tr>');
    (s.layers || []).forEach(function (l) {
      // The lower and upper μ as one piece: no-break spaces keep the pair
      // on one line wherever the text is laid out.
      var mue = Has(l.mue1) ? (l.mue2 && l.mue2 !== l.mue1 ? Num(l.mue1, 0) + '\u00a0/\u00a0' + Num(l.mue2, 0) :
                                                             Num(l.mue1, 0)) : '';
      // A figure with the mark of its note.
      function Marked(text, note) {
        if (notes.indexOf(note) < 0) notes.push(note);
        return {html: Esc(text) + '<sup class="mark">' + (notes.indexOf(note) + 1) + ')</sup>', num: true};
      }
      var r = {text: Given(l.defect) ? '– (' + l.defect + ')' : Num(l.r, 3), num: true};
      if (Has(l.r) && kResistanceNotes[l.rSource]) r = Marked(r.text, l.rSource);
      rows.push(Row([{text: String(l.nr), num: true}, Figures(Given(l.group)), Figures(Given(l.material)),
                     {text: Short(l.d * 1000, 2), num: true}, {text: Num(l.lambda, 3), num: true},
                     // With a condensation plane in the section, which
                     // decides which μ of a pair counts, the pair shows the
                     // one its check took in bold and carries the rule's mark.
                     s.withPlane && Has(l.glaserMue) && Has(l.glaserMueValue) ? UsedPair(l, Marked) : {text: mue, num: true},
                     {text: Num(l.density, 0), num: true}, {text: Num(l.sd, 2), num: true}, r]));
    });
  });
  return Table(['Nr.', 'Gruppe', 'Material', {text: 'd [mm]', num: true}, {text: 'λ [W/(mK)]', num: true},
                {text: 'μ [-]', num: true}, {text: 'ρ [kg/m³]', num: true}, {text: 'sd [m]', num: true},
                {text: 'R [m²K/W]', num: true}], rows).replace('<table>', '<table class="layers">') +
         notes.map(function (n, i) {
           return '<p class="note footnote">' + (i + 1) + ') ' + Esc(kResistanceNotes[n]) + '</p>';
         }).join('');
}

// The U-value as the program shows it: three decimals, or, where the
// layers allow none, the dash and the reason.
function UText(report) {
  var t = report && !report.error ? report.thermal || {} : {};
  if (Has(t.u)) return Num(t.u, 3) + ' W/(m²K)';
  return Given(t.noU) ? '– (' + t.noU + ')' : '';
}

function ThermalTable(t) {
  var rows = [Row(['Wärmeübergangswiderstand innen Rsi', {text: Num(t.rsi, 2) + ' m²K/W', num: true}]),
              Row(['Wärmeübergangswiderstand außen Rse', {text: Num(t.rse, 2) + ' m²K/W', num: true}])];
  if (t.ru > 0) rows.push(Row(['Widerstand des unbeheizten Raums Ru', {text: Num(t.ru, 2) + ' m²K/W', num: true}]));
  if (Has(t.rUpper)) {
    rows.push(Row(["Oberer Grenzwert R'T", {text: Num(t.rUpper, 3) + ' m²K/W', num: true}]));
    rows.push(Row(["Unterer Grenzwert R''T", {text: Num(t.rLower, 3) + ' m²K/W', num: true}]));
    rows.push(Row(['Relativer Fehler e', {text: Num(t.error, 0) + ' %', num: true}]));
  }
  rows.push(Row(['Wärmedurchgangswiderstand RT', {text: Num(t.rt, 3) + ' m²K/W', num: true}]));
  if (t.du) rows.push(Row(['Korrektur ΔU', {text: Num(t.du, 3) + ' W/(m²K)', num: true}]));
  rows.push(Row([{html: '<b>Wärmedurchgangskoeffizient U</b>'},
                 {html: '<b>' + Esc(Num(t.u, 3)) + ' W/(m²K)</b>', num: true}]));
  return Table(['Größe', {text: 'Wert', num: true}], rows);
}

var kRequirementVerdicts = {
  met: ['good', 'Die Anforderung ist erfüllt.'],
  band: ['bad', 'Der U-Wert liegt im Grenzbereich der Anforderung.'],
  exceeded: ['bad', 'Die Anforderung ist nicht erfüllt.'],
  none: ['', 'Für diese Bauteilart nennt die Regel keine Anforderung.']
};

// The requirement's verdict as [class, text]: inside the heated envelope
// no requirement, and why. Where R was judged (a new building's minimum
// protection), the band speaks of R.
function RequirementVerdict(r) {
  if (Given(r.reason)) return ['', 'Keine Anforderung: ' + r.reason + '.'];
  if (r.verdict === 'band' && Given(r.resistance)) return ['bad', 'Der R-Wert liegt im Grenzbereich der Anforderung.'];
  return kRequirementVerdicts[r.verdict] || kRequirementVerdicts.none;
}

// Where a section gives no figure, why, as the cell or line shows it:
// "– (reason)" without a U-value or with both sides heated, '' where the
// section gives its figures.
function WithheldText(section) {
  if (!section) return '';
  var why = Given(section.noU) || Given(section.bothHeated) || Given(section.notJudged);
  return why ? '– (' + why + ')' : '';
}
// Moisture and corner not judged against outside air (both sides heated,
// against the ground): the dash with the reason, and why.
function Withheld(section) { return section && (Given(section.bothHeated) || Given(section.notJudged)); }
function WithheldWhy(section) {
  return Given(section.reason) ? '<p class="note">' + Esc(Figures(section.reason)) + '</p>' : '';
}

function RequirementHtml(report) {
  var r = report.requirement;
  if (!r) return '<p>Für dieses Land ist keine Anforderung hinterlegt.</p>';
  var v = RequirementVerdict(r);
  var country = kCountries[Global('sSimCountry')] || Global('sSimCountry') || '';
  return (country ? '<p>Land: ' + Esc(country) + '</p>' : '') +
         (Given(r.usageNote) ? '<p id="requirement-usage">' + Esc(r.usageNote) + '</p>' : '') +
         (Given(r.basis) ? '<p id="requirement-basis">Grundlage: ' + Esc(Figures(r.basis)) + '</p>' : '') +
         '<p>' + Esc(r.heading) + '</p>' +
         (Given(r.rule) ? '<p id="requirement-rule">Angewandte Regel: ' + Esc(Figures(r.rule)) + '</p>' : '') +
         (Given(r.limit) ? '<p id="requirement-limit">Grenzwert: ' + Esc(r.limit) + '</p>' : '') +
         (Given(r.resistance) ? '<p id="requirement-r">' + Esc(r.resistance) + '</p>' : '') +
         // Where R was judged, the verdict follows the R printed above it,
         // not the U-value.
         '<p>' + (Given(r.resistance) ? '' : 'U = ' + Esc(Num(report.thermal.u, 3)) + ' W/(m²K): ') +
         '<span class="verdict ' + v[0] + '" id="requirement-verdict">' + Esc(v[1]) + '</span></p>';
}

// The condensate of a check as printed: where it has planes, the sum of
// their amounts as each is printed (three decimals), so the printed
// amounts add up to the printed total.
function CondensateText(g) {
  var planes = (g && g.planes) || [];
  if (!planes.length) return Num(g && g.condensate, 3);
  return Num(planes.reduce(function (sum, p) { return sum + Number(Num(p.condensate, 3)); }, 0), 3);
}

function GlaserHtml(report, heading) {
  var c = report.climate || {};
  var g = report.glaser;
  if (Withheld(g)) return Keep(heading + '<p id="glaser-verdict">' + Esc(WithheldText(g)) + '</p>' + WithheldWhy(g));
  var climate = Table(['Periode', {text: 'θi [°C]', num: true}, {text: 'φi [%]', num: true},
                       {text: 'θe [°C]', num: true}, {text: 'φe [%]', num: true}, {text: 'Dauer [h]', num: true}],
                      [Row(['Tauperiode', {text: Num(c.insideTemperatureWinter, 1), num: true},
                            {text: Num(c.insideHumidityWinter, 0), num: true},
                            {text: Num(c.outsideTemperatureWinter, 1), num: true},
                            {text: Num(c.outsideHumidityWinter, 0), num: true},
                            {text: Num(c.durationWinter, 0), num: true}]),
                       Row(['Verdunstungsperiode', {text: Num(c.insideTemperatureSummer, 1), num: true},
                            {text: Num(c.insideHumiditySummer, 0), num: true},
                            {text: Num(c.outsideTemperatureSummer, 1), num: true},
                            {text: Num(c.outsideHumiditySummer, 0), num: true},
                            {text: Num(c.durationSummer, 0), num: true}])]);
  // The climate is the element's own: the main page may show a climate
  // assumed for a look, which the report does not take.
  var method = Given(c.method) || 'DIN 4108-3:2001';
  var source = '<p id="glaser-climate">Berechnet mit den beim Bauteil gespeicherten Randbedingungen: ' +
               (c.standard === false ? 'vom Normklima nach ' + method + ' abweichend' : 'Normklima nach ' + method) +
               '.</p>';
  // The surface resistances of the condensation period the check runs
  // under; the U-value keeps the element's.
  if (Has(c.rsi) && Has(c.rse))
    source += '<p id="glaser-surfaces">Wärmeübergangswiderstände der Tauperiode nach ' + Esc(method) + ': Rsi = ' +
              Num(c.rsi, 2) + ' m²K/W, Rse = ' + Num(c.rse, 2) + ' m²K/W (der U-Wert rechnet mit den Werten des ' +
              'Bauteils).</p>';
  // A roof closing rooms off against the outside air evaporates with its
  // surface at 20 °C: said with the climate.
  var roof = Given(c.roofNote) ? '<p class="note" id="glaser-roof">' + Esc(Figures(c.roofNote)) + '</p>' : '';
  var html = Keep(heading + climate + source + roof);
  if (!g) return html + '<p>Die Tauwasserberechnung ist für dieses Bauteil nicht verfügbar.</p>';
  // Every section is checked; the figures below are the least favourable
  // one's, named.
  if (g.sections && g.sections.length > 1) {
    html += Table(['Bereich', {text: 'Tauwasser [kg/m²]', num: true}, {text: 'Verdunstung [kg/m²]', num: true}],
                  g.sections.map(function (s) {
                    return Row([Figures(Given(s.name) + (s.name === g.section ? ' (ungünstigster)' : '')),
                                {text: CondensateText(s), num: true}, {text: Num(s.evaporation, 3), num: true}]);
                  })).replace('<table>', '<table class="figures" id="glaser-sections">');
    html += '<p id="glaser-section">Ungünstigster Bereich: „' + Esc(Given(g.section)) + '“</p>';
  }
  if (g.surface)
    // The inside surface below the dew point: no Glaser amount.
    return html + Table(['Ergebnis', {text: 'Wert', num: true}],
                        [Row(['Raumseitige Oberflächentemperatur θsi', {text: Num(g.surfaceTemperature, 2) + ' °C',
                                                                       num: true}]),
                         Row(['Taupunkttemperatur der Raumluft θs', {text: Num(g.dewPointTemperature, 2) + ' °C',
                                                                    num: true}]),
                         Row(['Tauwassermenge (Glaser-Verfahren)', {text: '– (Tauwasser auf der raumseitigen ' +
                                                                          'Oberfläche)', num: true}])]) +
           '<p class="verdict bad" id="glaser-verdict">' + Esc(Figures(Given(g.verdict))).replace(/\n/g, '<br>') +
           '</p>';
  var planes = (g.planes || []).map(function (p) {
    return 'Schicht ' + p.layer + ' (' + Esc(p.material) + '): ' + Esc(Num(p.condensate, 3)) + ' kg/m²';
  });
  html += Table(['Ergebnis je Jahr', {text: 'Wert', num: true}],
                [Row(['Tauwassermenge', {text: CondensateText(g) + ' kg/m²', num: true}]),
                 Row(['Verdunstungsmenge', {text: Num(g.evaporation, 3) + ' kg/m²', num: true}])]);
  html += '<p>Tauwasserebenen: ' + (planes.length ? planes.join('; ') : 'keine') + '</p>';
  html += '<p class="verdict ' + (g.state === 1 ? 'good' : g.state === 3 ? 'bad' : '') + '" id="glaser-verdict">' +
          Esc(Given(g.verdict) || 'Für dieses Bauteil liegt keine Bewertung vor.').replace(/\n/g, '<br>') + '</p>';
  return html;
}

function CornerHtml(report) {
  var k = report.corner;
  if (!k) return '';
  if (Withheld(k))
    return Keep('<h2>Mindestwärmeschutz in der Ecke</h2><p id="corner-verdict">' + Esc(WithheldText(k)) + '</p>' +
                WithheldWhy(k));
  // Every section is checked: θsi and fRsi of each, the verdict of the
  // least favourable, named.
  var each = '';
  if (k.sections && k.sections.length > 1)
    each = Table(['Bereich', {text: 'θsi [°C]', num: true}, {text: 'fRsi [-]', num: true}],
                 k.sections.map(function (s) {
                   return Row([Figures(Given(s.name) + (s.name === k.section ? ' (ungünstigster)' : '')),
                               {text: Num(s.temperature, 2), num: true},
                               {text: Given(s.fRsiText) || Num(s.fRsi, 2), num: true}]);
                 })).replace('<table>', '<table class="figures" id="corner-sections">') +
           '<p id="corner-section">Ungünstigster Bereich: „' + Esc(Given(k.section)) + '“</p>';
  return Keep('<h2>Mindestwärmeschutz in der Ecke</h2>' +
              (Given(k.conditions) ? '<p id="corner-conditions">Randbedingungen nach ' + Esc(k.conditions) + '</p>' : '') +
              each +
              Table(['Größe', {text: 'Wert', num: true}],
                    [Row(['Niedrigste Oberflächentemperatur θsi', {text: Num(k.temperature, 2) + ' °C', num: true}]),
                     Row(['Temperaturfaktor fRsi = (θsi − θe) / (θi − θe)',
                          {text: Given(k.fRsiText) || Num(k.fRsi, 2), num: true}])]) +
              '<p class="verdict ' + (k.state === 1 ? 'good' : 'bad') + '">' + Esc(Figures(Given(k.verdict))) + '</p>');
}

function PictureHtml(path, caption) {
  if (!Given(path)) return '';
  var url = 'file://' + encodeURI(path);
  return '<div class="picture"><h3>' + Esc(caption) + '</h3><p><img class="diagram" src="' + Esc(url) + '" alt="' +
         Esc(caption) + '"></p></div>';
}

// Each picture shows the section whose verdict stands beside it: the
// proportional view and the Glaser diagram the section least favourable
// for moisture, the temperature profile the one with the coldest corner;
// where an element has more than one section the caption names it.
function DiagramsHtml(report) {
  var p = report.pictures || {};
  var caption = function (text, section) {
    return Given(section) ? text + ' – Bereich „' + section + '“' : text;
  };
  var pictures = [PictureHtml(p.proportional, caption('Proportionalansicht', p.proportionalSection)),
                  PictureHtml(p.glaser, caption('Glaser-Diagramm', p.glaserSection)),
                  PictureHtml(p.temperature, caption('Temperaturverlauf', p.temperatureSection))]
                     .filter(function (h) { return h !== ''; });
  var section = '';
  if (Given(p.glaserSection) || Given(p.temperatureSection))
    section = '<p id="diagram-section">Proportionalansicht und Glaser-Diagramm zeigen den für den Feuchteschutz ' +
              'ungünstigsten Bereich' + (Given(p.glaserSection) ? ' „' + Esc(p.glaserSection) + '“' : '') +
              ', der Temperaturverlauf den für die Ecke ungünstigsten' +
              (Given(p.temperatureSection) ? ' „' + Esc(p.temperatureSection) + '“' : '') + '.</p>';
  return pictures.length ? Keep('<h2>Diagramme</h2>' + section + pictures[0]) + pictures.slice(1).join('') : '';
}

// Plant and economy: the inputs as given on the page, and the two figures
// derived from them, each with the inputs it uses. `bothHeated` is the
// reason an element inside the heated envelope has no factor, if it is one.
function PlantHtml(u, bothHeated) {
  var rows = [], unit = Global('sEnergyUnit') || '';
  var source = Global('sEnergysource');
  if (Given(source)) rows.push(Row(['Energieträger', kSources[source] || source]));
  if (Given(Global('sSystemtypeText'))) rows.push(Row(['Heizungsanlage', Global('sSystemtypeText')]));
  rows.push(Row(['Primärenergiefaktor ep', {text: Num(Global('dP'), 2), num: true}]));
  rows.push(Row(['Endenergiefaktor e', {text: Num(Global('dE'), 2), num: true}]));
  rows.push(Row(['CO2-Faktor', {text: Num(Global('dCO2'), 1) + ' g/kWh', num: true}]));
  rows.push(Row(['Heizwert Hu', {text: Num(Global('dHeatValue'), 2) + ' kWh/' + unit, num: true}]));
  var area = Number(Global('dDefaultArea')), fx = Number(Global('dFx'));
  rows.push(Row(['Bauteilfläche A', {text: Num(area, 2) + ' m²', num: true}]));
  // An element inside the heated envelope has no factor whatever the page
  // holds, and says why; one without a usage has none either.
  var why = Given(bothHeated);
  if (why) fx = 0;
  // The usage chosen on the page, which the factor stands for.
  rows.push(Row(['Verwendung', why ? '– (' + why + ')' : Given(Global('sUsage')) || '– (keine Verwendung)']));
  rows.push(Row(['Temperatur-Korrekturfaktor Fx',
                 {text: why ? '– (' + why + ')' : fx > 0 ? Num(fx, 2) : '– (keine Verwendung)', num: true}]));
  if (u > 0 && area > 0 && fx > 0)
    rows.push(Row(['Wärmeverlust je Kelvin H = U · A · Fx = ' + Num(u, 3) + ' · ' + Num(area, 2) + ' · ' + Num(fx, 2),
                   {text: Num(u * area * fx, 2) + ' W/K', num: true}]));
  var eco = [];
  var invest = Number(Global('dInvest')), sowieso = Number(Global('dSowieso'));
  eco.push(Row(['Energiepreis', {text: Num(Global('dEnergyCost'), 3) + ' ' + (Global('sEnergyCostUnit') || ''),
                                 num: true}]));
  eco.push(Row(['Energiepreissteigerung', {text: Num(Global('dGrowRate'), 2) + ' % p.a.', num: true}]));
  eco.push(Row(['Investitionssumme', {text: Num(invest, 2) + ' EUR', num: true}]));
  eco.push(Row(['Sowieso-Kosten', {text: Num(sowieso, 2) + ' EUR', num: true}]));
  eco.push(Row(['Restinvestition = Investitionssumme − Sowieso-Kosten (nicht unter 0)',
                {text: Num(Math.max(0, invest - sowieso), 2) + ' EUR', num: true}]));
  eco.push(Row(['Kapitalzins', {text: Num(Global('dInvestRate'), 2) + ' % p.a.', num: true}]));
  var figures = function (rows) {
    return Table(['Größe', {text: 'Wert', num: true}], rows).replace('<table>', '<table class="figures">');
  };
  return Keep('<h2>Anlagentechnik</h2>' + figures(rows)) + Keep('<h2>Wirtschaftlichkeit</h2>' + figures(eco));
}

// Without the program's values (a host that does not give them) the
// element's stored code, description and U-value are all there is.
function StoredHtml(stored) {
  if (!stored || !Given(stored.code)) return Keep('<h2>Bauteil</h2><p>Es ist kein Bauteil gewählt.</p>');
  var u = Num(stored.u, 3);
  return Keep('<h2>Bauteil</h2><p>' + Esc(Join([stored.code, stored.description], ' – ')) + '</p>' +
              (u && Number(stored.u) > 0 ? '<p>Gespeicherter U-Wert: ' + Esc(u) + ' W/(m²K)</p>' : '') +
              '<p>Schichtaufbau und Feuchteschutz sind in dieser Ansicht nicht verfügbar.</p>');
}
function Stored(element) {
  return Promise.all([Ask(element, 'ConfigType'), Ask(element, 'Description'), Ask(element, 'ThermalRating')])
      .then(function (v) { return element ? {code: v[0], description: v[1], u: v[2]} : null; });
}

function ElementHtml(report, stored) {
  if (!report) return StoredHtml(stored);
  var html = '<p>' + Esc(Join([report.code, report.description], ' – ')) + '</p>';
  if (report.error) return Keep('<h2>Bauteil</h2>' + html + '<p>' + Esc(report.error) + '</p>');
  html = Keep('<h2>Bauteil</h2>' + html) + Keep('<h2>Schichtaufbau (von innen nach außen)</h2>' + LayerTable(report));
  var t = report.thermal || {};
  if (!Has(t.u)) {
    if (!Given(t.noU)) return html + '<p>Für dieses Bauteil lässt sich kein U-Wert berechnen.</p>';
    // No U-value: no figure worked out from the layers either; each
    // section says why.
    var why = '<p class="no-u">Für dieses Bauteil lässt sich kein U-Wert berechnen: ' + Esc(t.noU) + '.</p>';
    return html + Keep('<h2>Wärmedurchgangskoeffizient nach DIN EN ISO 6946</h2><p id="u-value">U = ' +
                       Esc(UText(report)) + '</p>' + why) +
           Keep('<h2>Feuchteschutz – Glaser-Verfahren nach DIN 4108-3:2001</h2><p id="glaser-verdict">– (' +
                Esc(t.noU) + ')</p>' + why) +
           Keep('<h2>Mindestwärmeschutz in der Ecke</h2><p id="corner-verdict">– (' + Esc(t.noU) + ')</p>' + why);
  }
  html += Keep('<h2>Wärmedurchgangskoeffizient nach DIN EN ISO 6946</h2>' + ThermalTable(t));
  if (Given(t.explanation)) html += '<p class="note">' + Esc(Figures(t.explanation)).replace(/\n/g, '<br>') + '</p>';
  html += Keep('<h2>Anforderung</h2>' + RequirementHtml(report));
  html += GlaserHtml(report, '<h2>Feuchteschutz – Glaser-Verfahren nach DIN 4108-3:2001</h2>');
  html += CornerHtml(report) + DiagramsHtml(report);
  return html;
}

