// Sample code that sends a snippet request, in eleven languages. Pure text templating: every
// string goes through the quoting of its language, so that values holding quotes, `$`, `#{` or
// control characters come out as the same bytes when the sample runs.

import type { SnippetPart, SnippetRequest } from './snippetRequest';

export const snippetLanguages = [
  { id: 'curl', label: 'cURL', editorLanguage: 'shell' },
  { id: 'javascript', label: 'JavaScript', editorLanguage: 'javascript' },
  { id: 'python', label: 'Python', editorLanguage: 'python' },
  { id: 'java', label: 'Java', editorLanguage: 'java' },
  { id: 'csharp', label: 'C#', editorLanguage: 'csharp' },
  { id: 'go', label: 'Go', editorLanguage: 'go' },
  { id: 'php', label: 'PHP', editorLanguage: 'php' },
  { id: 'ruby', label: 'Ruby', editorLanguage: 'ruby' },
  { id: 'swift', label: 'Swift', editorLanguage: 'swift' },
  { id: 'kotlin', label: 'Kotlin', editorLanguage: 'kotlin' },
  { id: 'dart', label: 'Dart', editorLanguage: 'dart' },
] as const;

export type SnippetLanguage = (typeof snippetLanguages)[number]['id'];

/** The value as a JSON writer writes a string. */
export function jsonString(value: string): string {
  return JSON.stringify(value);
}

/** A single-quoted shell word: each quote closes the string, is escaped, and reopens it. */
export function shellString(value: string): string {
  return "'" + value.replace(/'/g, "'\\''") + "'";
}

const braceUnicode = (text: string, map: (hex: string) => string) =>
  // Only escapes that begin with an unescaped backslash (an even run before it).
  text.replace(/(\\+)u([0-9a-fA-F]{4})/g, (all, slashes: string, hex: string) =>
    slashes.length % 2 === 1 ? slashes.slice(1) + map(hex) : all,
  );
const replaceEscape = (text: string, letter: string, replacement: string) =>
  text.replace(/(\\+)([a-z])/g, (all, slashes: string, l: string) =>
    l === letter && slashes.length % 2 === 1 ? slashes.slice(1) + replacement : all,
  );
const trimHex = (hex: string) => hex.replace(/^0+(?=.)/, '');

/** Double-quoted string literals per language, starting from the JSON form. */
const literal: Record<SnippetLanguage, (value: string) => string> = {
  curl: shellString,
  javascript: jsonString,
  python: jsonString,
  java: jsonString,
  csharp: jsonString,
  go: jsonString,
  php: (v) =>
    replaceEscape(
      braceUnicode(jsonString(v), (hex) => `\\u{${trimHex(hex)}}`),
      'b',
      '\\x08',
    ).replace(/\$/g, '\\$'),
  ruby: (v) => jsonString(v).replace(/#(?=[{@$])/g, '\\#'),
  swift: (v) =>
    replaceEscape(
      replaceEscape(
        braceUnicode(jsonString(v), (hex) => `\\u{${trimHex(hex)}}`),
        'b',
        '\\u{8}',
      ),
      'f',
      '\\u{C}',
    ),
  kotlin: (v) => replaceEscape(jsonString(v), 'f', '\\u000C').replace(/\$/g, '\\$'),
  dart: (v) => jsonString(v).replace(/\$/g, '\\$'),
};

function titleMethod(method: string): string {
  return method.slice(0, 1) + method.slice(1).toLowerCase();
}

type Gen = (r: SnippetRequest, s: (v: string) => string) => string[];

const entries = (r: SnippetRequest) => Object.entries(r.headers);
const parts = (r: SnippetRequest): SnippetPart[] => r.multipart ?? [];
const isMultipart = (r: SnippetRequest) => parts(r).length > 0;

const curl: Gen = (r) => {
  const lines = [`curl -X ${r.method} ${shellString(r.url)} \\`];
  for (const [name, value] of entries(r)) lines.push(`  -H ${shellString(`${name}: ${value}`)} \\`);
  if (isMultipart(r)) {
    // --form-string keeps a text value literal (-F would read a file for a value starting with @ or <).
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `  -F ${shellString(`${p.name}=@${p.filePath};filename=${p.fileName}`)} \\`
          : `  --form-string ${shellString(`${p.name}=${p.value}`)} \\`,
      );
    }
  } else if (r.body !== null) {
    lines.push(`  -d ${shellString(r.body)}`);
    return lines;
  }
  lines[lines.length - 1] = lines[lines.length - 1].replace(/ \\$/, '');
  return lines;
};

const javascript: Gen = (r, s) => {
  const lines: string[] = [];
  if (isMultipart(r)) {
    lines.push('import { openAsBlob } from "node:fs";', '', 'const form = new FormData();');
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `form.append(${s(p.name)}, await openAsBlob(${s(p.filePath)}), ${s(p.fileName)});`
          : `form.append(${s(p.name)}, ${s(p.value)});`,
      );
    }
    lines.push('');
  }
  lines.push(`const response = await fetch(${s(r.url)}, {`, `  method: ${s(r.method)},`, '  headers: {');
  const hs = entries(r);
  if (hs.length === 0) lines.push('    // no headers');
  for (const [name, value] of hs) lines.push(`    ${s(name)}: ${s(value)},`);
  if (isMultipart(r)) lines.push('  },', '  body: form');
  else if (r.body !== null) lines.push('  },', `  body: ${s(r.body)}`);
  else lines.push('  }');
  lines.push('});', '', 'const data = await response.text();', 'console.log(response.status, data);');
  return lines;
};

const python: Gen = (r, s) => {
  const lines = [
    'import requests',
    '',
    'response = requests.request(',
    `    method=${s(r.method)},`,
    `    url=${s(r.url)},`,
  ];
  lines.push('    headers={');
  const hs = entries(r);
  if (hs.length === 0) lines.push('        # no headers');
  for (const [name, value] of hs) lines.push(`        ${s(name)}: ${s(value)},`);
  lines.push('    },');
  if (isMultipart(r)) {
    // Every part goes in `files` (a text part with no file name), so the body is multipart even
    // without a file, and repeated names keep their order.
    lines.push('    files=[');
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `        (${s(p.name)}, (${s(p.fileName)}, open(${s(p.filePath)}, "rb"))),`
          : `        (${s(p.name)}, (None, ${s(p.value)})),`,
      );
    }
    lines.push('    ],');
  } else if (r.body !== null) {
    lines.push(`    data=${s(r.body)},`);
  }
  lines.push(')', '', 'print(response.status_code)', 'print(response.text)');
  return lines;
};

const java: Gen = (r, s) => {
  const multipart = isMultipart(r);
  const lines = [
    'import java.net.URI;',
    'import java.net.http.HttpClient;',
    'import java.net.http.HttpRequest;',
    'import java.net.http.HttpResponse;',
  ];
  if (multipart)
    lines.push(
      'import java.io.ByteArrayOutputStream;',
      'import java.nio.charset.StandardCharsets;',
      'import java.nio.file.Files;',
      'import java.nio.file.Path;',
    );
  lines.push('', 'HttpClient client = HttpClient.newHttpClient();', '');
  if (multipart) {
    lines.push(
      'String boundary = "----KeluBoundary" + System.nanoTime();',
      'ByteArrayOutputStream form = new ByteArrayOutputStream();',
    );
    for (const p of parts(r)) {
      const head =
        p.kind === 'file'
          ? `"Content-Disposition: form-data; name=\\"" + ${s(p.name)} + "\\"; filename=\\"" + ${s(p.fileName)} + "\\"\\r\\nContent-Type: application/octet-stream\\r\\n\\r\\n"`
          : `"Content-Disposition: form-data; name=\\"" + ${s(p.name)} + "\\"\\r\\n\\r\\n"`;
      lines.push(`form.write(("--" + boundary + "\\r\\n" + ${head}).getBytes(StandardCharsets.UTF_8));`);
      lines.push(
        p.kind === 'file'
          ? `form.write(Files.readAllBytes(Path.of(${s(p.filePath)})));`
          : `form.write(${s(p.value)}.getBytes(StandardCharsets.UTF_8));`,
      );
      lines.push('form.write("\\r\\n".getBytes(StandardCharsets.UTF_8));');
    }
    lines.push('form.write(("--" + boundary + "--\\r\\n").getBytes(StandardCharsets.UTF_8));', '');
  }
  lines.push('HttpRequest request = HttpRequest.newBuilder()', `        .uri(URI.create(${s(r.url)}))`);
  for (const [name, value] of entries(r)) lines.push(`        .header(${s(name)}, ${s(value)})`);
  if (multipart) {
    lines.push('        .header("Content-Type", "multipart/form-data; boundary=" + boundary)');
    lines.push(`        .method(${s(r.method)}, HttpRequest.BodyPublishers.ofByteArray(form.toByteArray()))`);
  } else if (r.body !== null) {
    lines.push(`        .method(${s(r.method)}, HttpRequest.BodyPublishers.ofString(${s(r.body)}))`);
  } else {
    lines.push(`        .method(${s(r.method)}, HttpRequest.BodyPublishers.noBody())`);
  }
  lines.push(
    '        .build();',
    '',
    'HttpResponse<String> response = client.send(request, HttpResponse.BodyHandlers.ofString());',
    'System.out.println(response.statusCode());',
    'System.out.println(response.body());',
  );
  return lines;
};

const csharp: Gen = (r, s) => {
  const hasBody = r.body !== null || isMultipart(r);
  // Content headers belong to the content; the request's own header list refuses them.
  const isContentHeader = (name: string) => name.toLowerCase().startsWith('content-');
  const contentHeaders = entries(r).filter(([name]) => hasBody && isContentHeader(name));
  const requestHeaders = entries(r).filter(([name]) => !(hasBody && isContentHeader(name)));
  const lines = ['using System.Net.Http;'];
  if (contentHeaders.some(([n]) => n.toLowerCase() === 'content-type')) lines.push('using System.Net.Http.Headers;');
  if (isMultipart(r) && parts(r).some((p) => p.kind === 'file')) lines.push('using System.IO;');
  lines.push('using System.Text;', '', 'var client = new HttpClient();');
  lines.push(`var request = new HttpRequestMessage(HttpMethod.${titleMethod(r.method)}, ${s(r.url)});`);
  if (requestHeaders.length === 0) lines.push('');
  for (const [name, value] of requestHeaders) {
    lines.push(
      isContentHeader(name)
        ? `request.Headers.TryAddWithoutValidation(${s(name)}, ${s(value)});`
        : `request.Headers.Add(${s(name)}, ${s(value)});`,
    );
  }
  if (isMultipart(r)) {
    lines.push('var content = new MultipartFormDataContent();');
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `content.Add(new ByteArrayContent(File.ReadAllBytes(${s(p.filePath)})), ${s(p.name)}, ${s(p.fileName)});`
          : `content.Add(new StringContent(${s(p.value)}, Encoding.UTF8), ${s(p.name)});`,
      );
    }
  } else if (r.body !== null) {
    lines.push(`var content = new StringContent(${s(r.body)}, Encoding.UTF8);`);
  }
  for (const [name, value] of contentHeaders) {
    lines.push(
      name.toLowerCase() === 'content-type'
        ? `content.Headers.ContentType = MediaTypeHeaderValue.Parse(${s(value)});`
        : `content.Headers.TryAddWithoutValidation(${s(name)}, ${s(value)});`,
    );
  }
  if (hasBody) lines.push('request.Content = content;');
  lines.push(
    'var response = await client.SendAsync(request);',
    'var body = await response.Content.ReadAsStringAsync();',
    'Console.WriteLine((int)response.StatusCode);',
    'Console.WriteLine(body);',
  );
  return lines;
};

const go: Gen = (r, s) => {
  const multipart = isMultipart(r);
  const lines = ['package main', '', 'import ('];
  if (multipart) lines.push('\t"bytes"');
  lines.push('\t"fmt"', '\t"io"');
  if (multipart) lines.push('\t"mime/multipart"');
  lines.push('\t"net/http"');
  if (multipart && parts(r).some((p) => p.kind === 'file')) lines.push('\t"os"');
  if (!multipart && r.body !== null) lines.push('\t"strings"');
  lines.push(')', '', 'func main() {');
  if (multipart) {
    lines.push('\tvar body bytes.Buffer', '\tform := multipart.NewWriter(&body)');
    for (const p of parts(r)) {
      if (p.kind === 'file') {
        // A block per file keeps `:=` legal for every part.
        lines.push(
          '\t{',
          `\t\tdata, err := os.ReadFile(${s(p.filePath)})`,
          '\t\tif err != nil {',
          '\t\t\tpanic(err)',
          '\t\t}',
          `\t\tpart, err := form.CreateFormFile(${s(p.name)}, ${s(p.fileName)})`,
          '\t\tif err != nil {',
          '\t\t\tpanic(err)',
          '\t\t}',
          '\t\tpart.Write(data)',
          '\t}',
        );
      } else {
        lines.push(`\tform.WriteField(${s(p.name)}, ${s(p.value)})`);
      }
    }
    lines.push('\tform.Close()', `\treq, err := http.NewRequest(${s(r.method)}, ${s(r.url)}, &body)`);
  } else if (r.body !== null) {
    lines.push(
      `\tbody := strings.NewReader(${s(r.body)})`,
      `\treq, err := http.NewRequest(${s(r.method)}, ${s(r.url)}, body)`,
    );
  } else {
    lines.push(`\treq, err := http.NewRequest(${s(r.method)}, ${s(r.url)}, nil)`);
  }
  lines.push('\tif err != nil {', '\t\tpanic(err)', '\t}');
  const hs = entries(r);
  if (hs.length === 0 && !multipart) lines.push('');
  for (const [name, value] of hs) lines.push(`\treq.Header.Set(${s(name)}, ${s(value)})`);
  if (multipart) lines.push('\treq.Header.Set("Content-Type", form.FormDataContentType())');
  lines.push(
    '',
    '\tresp, err := http.DefaultClient.Do(req)',
    '\tif err != nil {',
    '\t\tpanic(err)',
    '\t}',
    '\tdefer resp.Body.Close()',
    '\tb, _ := io.ReadAll(resp.Body)',
    '\tfmt.Println(resp.StatusCode)',
    '\tfmt.Println(string(b))',
    '}',
  );
  return lines;
};

const php: Gen = (r, s) => {
  const lines = [
    '<?php',
    '',
    `$ch = curl_init(${s(r.url)});`,
    'curl_setopt_array($ch, [',
    `    CURLOPT_CUSTOMREQUEST => ${s(r.method)},`,
    '    CURLOPT_RETURNTRANSFER => true,',
    '    CURLOPT_HTTPHEADER => [',
  ];
  const hs = entries(r);
  if (hs.length === 0) lines.push('        // no headers');
  for (const [name, value] of hs) lines.push(`        ${s(`${name}: ${value}`)},`);
  lines.push('    ],');
  if (isMultipart(r)) {
    lines.push('    CURLOPT_POSTFIELDS => [');
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `        ${s(p.name)} => new CURLFile(${s(p.filePath)}, "application/octet-stream", ${s(p.fileName)}),`
          : `        ${s(p.name)} => ${s(p.value)},`,
      );
    }
    lines.push('    ],');
  } else if (r.body !== null) {
    lines.push(`    CURLOPT_POSTFIELDS => ${s(r.body)},`);
  }
  lines.push(
    ']);',
    '',
    '$response = curl_exec($ch);',
    '$status = curl_getinfo($ch, CURLINFO_HTTP_CODE);',
    'curl_close($ch);',
    '',
    'echo $status . "\\n" . $response;',
  );
  return lines;
};

const ruby: Gen = (r, s) => {
  const lines = [
    'require "net/http"',
    'require "uri"',
    '',
    `uri = URI(${s(r.url)})`,
    'http = Net::HTTP.new(uri.host, uri.port)',
    'http.use_ssl = (uri.scheme == "https")',
    '',
    `req = Net::HTTP::${titleMethod(r.method)}.new(uri)`,
    'req.initialize_http_header({',
  ];
  const hs = entries(r);
  if (hs.length === 0) lines.push('  # no headers');
  hs.forEach(([name, value], i) => lines.push(`  ${s(name)} => ${s(value)}${i < hs.length - 1 ? ',' : ''}`));
  lines.push('})');
  if (isMultipart(r)) {
    lines.push('req.set_form([');
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `  [${s(p.name)}, File.open(${s(p.filePath)}, "rb"), { filename: ${s(p.fileName)} }],`
          : `  [${s(p.name)}, ${s(p.value)}],`,
      );
    }
    lines.push('], "multipart/form-data")');
  } else if (r.body !== null) {
    lines.push(`req.body = ${s(r.body)}`);
  }
  lines.push('', 'res = http.request(req)', 'puts res.code', 'puts res.body');
  return lines;
};

const swift: Gen = (r, s) => {
  const lines = [
    'import Foundation',
    '',
    `var request = URLRequest(url: URL(string: ${s(r.url)})!)`,
    `request.httpMethod = ${s(r.method)}`,
  ];
  const hs = entries(r);
  if (hs.length === 0) lines.push('');
  for (const [name, value] of hs) lines.push(`request.setValue(${s(value)}, forHTTPHeaderField: ${s(name)})`);
  if (isMultipart(r)) {
    lines.push(
      'let boundary = "----KeluBoundary\\(UUID().uuidString)"',
      'request.setValue("multipart/form-data; boundary=\\(boundary)", forHTTPHeaderField: "Content-Type")',
      'var form = Data()',
    );
    for (const p of parts(r)) {
      lines.push('form.append("--\\(boundary)\\r\\n".data(using: .utf8)!)');
      if (p.kind === 'file') {
        lines.push(
          `form.append("Content-Disposition: form-data; name=\\"\\(${s(p.name)})\\"; filename=\\"\\(${s(p.fileName)})\\"\\r\\nContent-Type: application/octet-stream\\r\\n\\r\\n".data(using: .utf8)!)`,
          `form.append(try! Data(contentsOf: URL(fileURLWithPath: ${s(p.filePath)})))`,
        );
      } else {
        lines.push(
          `form.append("Content-Disposition: form-data; name=\\"\\(${s(p.name)})\\"\\r\\n\\r\\n".data(using: .utf8)!)`,
          `form.append(${s(p.value)}.data(using: .utf8)!)`,
        );
      }
      lines.push('form.append("\\r\\n".data(using: .utf8)!)');
    }
    lines.push('form.append("--\\(boundary)--\\r\\n".data(using: .utf8)!)', 'request.httpBody = form');
  } else if (r.body !== null) {
    lines.push(`request.httpBody = ${s(r.body)}.data(using: .utf8)`);
  } else {
    lines.push('');
  }
  lines.push(
    '',
    'let task = URLSession.shared.dataTask(with: request) { data, response, error in',
    '    if let http = response as? HTTPURLResponse {',
    '        print(http.statusCode)',
    '    }',
    '    if let data = data, let text = String(data: data, encoding: .utf8) {',
    '        print(text)',
    '    }',
    '}',
    'task.resume()',
  );
  return lines;
};

const kotlin: Gen = (r, s) => {
  const multipart = isMultipart(r);
  const lines = [
    'import okhttp3.OkHttpClient',
    'import okhttp3.Request',
    'import okhttp3.RequestBody.Companion.toRequestBody',
  ];
  if (multipart) {
    lines.push('import okhttp3.MultipartBody');
    if (parts(r).some((p) => p.kind === 'file'))
      lines.push('import okhttp3.RequestBody.Companion.asRequestBody', 'import java.io.File');
  }
  lines.push('', 'val client = OkHttpClient()', '');
  if (multipart) {
    lines.push('val form = MultipartBody.Builder()', '        .setType(MultipartBody.FORM)');
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `        .addFormDataPart(${s(p.name)}, ${s(p.fileName)}, File(${s(p.filePath)}).asRequestBody())`
          : `        .addFormDataPart(${s(p.name)}, ${s(p.value)})`,
      );
    }
    lines.push('        .build()', '');
  }
  lines.push('val request = Request.Builder()', `        .url(${s(r.url)})`);
  for (const [name, value] of entries(r)) lines.push(`        .addHeader(${s(name)}, ${s(value)})`);
  if (multipart) lines.push(`        .method(${s(r.method)}, form)`);
  else if (r.body !== null) lines.push(`        .method(${s(r.method)}, ${s(r.body)}.toRequestBody())`);
  else lines.push(`        .method(${s(r.method)}, null)`);
  lines.push(
    '        .build()',
    '',
    'client.newCall(request).execute().use { response ->',
    '    println(response.code)',
    '    println(response.body?.string())',
    '}',
  );
  return lines;
};

const dart: Gen = (r, s) => {
  const multipart = isMultipart(r);
  const lines = ["import 'package:http/http.dart' as http;", '', 'Future<void> main() async {'];
  lines.push(
    multipart
      ? `  final request = http.MultipartRequest(${s(r.method)}, Uri.parse(${s(r.url)}));`
      : `  final request = http.Request(${s(r.method)}, Uri.parse(${s(r.url)}));`,
  );
  const hs = entries(r);
  if (hs.length === 0) lines.push('  // no headers');
  for (const [name, value] of hs) lines.push(`  request.headers[${s(name)}] = ${s(value)};`);
  if (multipart) {
    for (const p of parts(r)) {
      lines.push(
        p.kind === 'file'
          ? `  request.files.add(await http.MultipartFile.fromPath(${s(p.name)}, ${s(p.filePath)}, filename: ${s(p.fileName)}));`
          : `  request.fields[${s(p.name)}] = ${s(p.value)};`,
      );
    }
  } else if (r.body !== null) {
    lines.push(`  request.body = ${s(r.body)};`);
  }
  lines.push(
    '  final streamedResponse = await request.send();',
    '  final response = await http.Response.fromStream(streamedResponse);',
    '  print(response.statusCode);',
    '  print(response.body);',
    '}',
  );
  return lines;
};

const generators: Record<SnippetLanguage, Gen> = {
  curl,
  javascript,
  python,
  java,
  csharp,
  go,
  php,
  ruby,
  swift,
  kotlin,
  dart,
};

export function isSnippetLanguage(id: string): id is SnippetLanguage {
  return Object.prototype.hasOwnProperty.call(generators, id);
}

/** The sample text; an unknown language gives the empty text. */
export function generateSnippet(language: string, request: SnippetRequest): string {
  if (!isSnippetLanguage(language)) return '';
  return generators[language](request, literal[language]).join('\n');
}
