/*
 * Turns ASE text into mesh arrays and per-frame vertex positions, one line at a time.
 * mdl_parse_ase feeds each line to a MeshReader, which appends every accepted object to the mesh
 * of one model record and notes the object's name and where its vertices and faces begin.
 * mdl_parse_ase_animation then walks the animation sections and uses those notes to place each
 * object's vertices in the right part of a frame. The notes are globals that the next mesh read
 * replaces, so a model's animation has to be read before another mesh.
 */
#include "render3d/ase.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "media/image.h"
#include "platform/memory.h"
#include "render3d/model.h"
#include "render3d/model_source.h"
#include "render3d/model_texture.h"
#include "sim/rotation.h"

i32 ase_object_count = 0;
std::vector<std::string> ase_object_names;
// Runs parallel to ase_object_names, as does the face list: entry i is the number of vertices
// already in the mesh when object i began. If object 0 has 8 vertices, object 1 has base 8.
std::vector<i32> ase_object_vertex_base;
std::vector<i32> ase_object_face_base;
i32 ase_frame_count = 0;

namespace {

// Lines that carry none of what the readers take; some hold words the
// readers look for ("*MESH_VERTEX_LIST" holds "*MESH_VERTEX").
constexpr const char* SKIPPED[] = {
    "*MESH_FACE_LIST",   "*MESH_FACENORMAL",   "*MESH_TVERTLIST",   "*MESH_TFACELIST",    "*MESH_VERTEX_LIST",
    "*MESH_VERTEXNORMAL", "*TM_SCALEAXIS",     "*TM_SCALEAXISANG",  "*SKIN_VERTEX_DATA",  "*BONE_LIST",
    "*BITMAP_",          "_BITMAP",            "*SKIN_DATA {",      "*MESH_CFACELIST",    "*PROP_MOTIONBLUR",
    "*PROP_CASTSHADOW",  "*PROP_RECVSHADOW",   "*TM_ANIMATION {",   "*CONTROL_POS_TRACK {", "*CONTROL_POS_SAMPLE",
    "*CONTROL_ROT_SAMPLE", "*CONTROL_ROT_TRACK", "*MATERIAL_REF"};

// Matches anywhere in the line, so a short entry such as "*BITMAP_" drops a whole family of lines
// while "*BITMAP" itself still gets through.
bool skipped(const char* line) {
    for (const char* k : SKIPPED)
        if (std::strstr(line, k)) return true;
    return false;
}

// A plain substring test: a word that is the beginning of a longer one matches both, so the longer
// one must be in SKIPPED or be tested first.
bool has(const char* line, const char* word) { return std::strstr(line, word) != nullptr; }

// The number after a word of the line ("A:" 4), false when there is none.
bool number_after(const char* line, const char* word, i32* out) {
    // The first occurrence counts. A face line's "B:" also sits inside an "AB:" label, so the
    // corner has to come before the edge labels. When nothing is read, out keeps the caller's
    // value.
    const char* p = std::strstr(line, word);
    return p && std::sscanf(p + std::strlen(word), "%d", out) == 1;
}

// The text between the first pair of double quotes.
std::string quoted(const char* line) {
    // Fewer than two quotes give an empty string, which callers treat as no name.
    const char* a = std::strchr(line, '"');
    const char* b = a ? std::strchr(a + 1, '"') : nullptr;
    return b ? std::string(a + 1, b) : std::string();
}

u8 colour_byte(f32 v) {
    const f32 b = 255.0f * v;
    // Written as a negated test so that a NaN also ends as 0 and does not reach the cast.
    // Fractions are cut: 0.5 gives 127.5 and so 127.
    if (!(b > 0.0f)) return 0;
    return b >= 255.0f ? 255 : static_cast<u8>(b);
}

// A source point: scaled, turned by the export's own turn, then by the model's.
void place(f32* out, f32 x, f32 y, f32 z, f32 scale, const f32 l[9], const f32 m[9]) {
    // Turns do not commute, so the export's turn has to stay ahead of the model's. The mesh and
    // the animation both come through here, which keeps their points in the same space.
    x *= scale;
    y *= scale;
    z *= scale;
    mdl_turn_point(l, &x, &y, &z);
    mdl_turn_point(m, &x, &y, &z);
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

// Combines three fixed axis turns as x times y times z. The last product is written over one of
// its own inputs, so mdl_multiply has to allow that.
void export_turn(f32 l[9]) {
    f32 x[9], y[9], z[9];
    mdl_rotation(AXIS_X, -1024, x);
    mdl_rotation(AXIS_Y, 2048, y);
    mdl_rotation(AXIS_Z, -1024, z);
    mdl_multiply(x, y, l);
    mdl_multiply(l, z, l);
}

// A texture vertex (u, v) brought into the picture.
void texture_vertex(const char* line, std::vector<f32>& tverts, const Image& image) {
    char word[ASE_LINE_LONGEST + 1];
    i32 i = -1;
    f32 u = 0.0f, v = 0.0f, w = 0.0f;
    // Four items are enough because w is not used. The 255 in the format is written by hand:
    // ASE_LINE_LONGEST must not fall below it, or the word could overrun its buffer.
    if (std::sscanf(line, "%255s %d %f %f %f", word, &i, &u, &v, &w) < 4) return;
    if (i < 0 || static_cast<size_t>(i) * 2 >= tverts.size()) return;
    tverts[static_cast<size_t>(i) * 2] = mdl_wrap_ase_uv(u, image.width);
    tverts[static_cast<size_t>(i) * 2 + 1] = mdl_wrap_ase_uv(-v, image.height);
}

// A texture face: the six coordinates of face f from texture vertices a, b, c.
void texture_face(const char* line, const std::vector<f32>& tverts, i32 face_base, i32 face_count, f32* uvs) {
    char word[ASE_LINE_LONGEST + 1];
    i32 f = -1, c[3] = {-1, -1, -1};
    if (std::sscanf(line, "%255s %d %d %d %d", word, &f, &c[0], &c[1], &c[2]) < 5) return;
    // Added in 64 bits so that a huge face number in the text cannot wrap round and pass the range
    // check.
    const i64 face = static_cast<i64>(face_base) + f;
    if (f < 0 || face >= face_count) return;
    // All three corners are checked before anything is written, so a bad line leaves the face's
    // earlier coordinates whole.
    for (i32 k : c)
        if (k < 0 || static_cast<size_t>(k) * 2 >= tverts.size()) return;
    for (i32 k = 0; k < 3; ++k) {
        // Six floats a face, u then v for each corner: corner 1 of face 2 goes to 14 and 15.
        uvs[face * 6 + k * 2] = tverts[static_cast<size_t>(c[k]) * 2];
        uvs[face * 6 + k * 2 + 1] = tverts[static_cast<size_t>(c[k]) * 2 + 1];
    }
}

// A fresh temporary of n entries; false for a count the text cannot hold.
bool temporary(const char* line, const char* word, u32 lines, std::vector<f32>& out, size_t per_entry) {
    // A line without a number counts as 0 and empties the list. Each entry needs a line of its
    // own, so a count above the number of lines is refused before any memory is taken for it.
    i32 n = 0;
    number_after(line, word, &n);
    if (n < 0 || static_cast<u32>(n) > lines) return false;
    out.assign(static_cast<size_t>(n) * per_entry, 0.0f);
    return true;
}

// What one material slot says about its faces. The two levels run from 0 to 2 and become face
// flags in MeshReader::face.
struct Submaterial {
    bool bitmap = false;
    i32 transparency = 0;
    i32 self_illumination = 0;
};

// A state machine over the lines. geometry_ says whether an object is being read and named_
// whether its name has been accepted; until then only the name line matters. Counts must come
// before the entries they size, and materials before the faces that use them, because each line is
// settled when it is seen and not revisited.
class MeshReader {
  public:
    MeshReader(ModelRecord& m, i32 row, f32 scale, const f32* turn, const char* file, u32 lines)
        : m_(m), mesh_(m.mesh), row_(row), scale_(scale), turn_(turn), file_(file), lines_(lines) {
        export_turn(export_turn_);
        const std::string name(file);
        const size_t dot = name.find_last_of('.');
        // Keeps the backslash, so that a bare picture name can be appended: "data\car.ase" gives
        // "data\". Without a backslash the folder stays empty.
        const size_t slash = name.find_last_of('\\', dot == std::string::npos ? std::string::npos : dot);
        if (slash != std::string::npos) folder_ = name.substr(0, slash + 1);
    }

    // Null when the line was taken, else why the file is refused.
    const char* line(const char* l) {
        if (skipped(l)) return nullptr;
        char word[ASE_LINE_LONGEST + 1];
        if (has(l, "*SUBMATERIAL")) {
            // The slot stays current until the next such line, so the material lines that follow
            // belong to it.
            std::sscanf(l, "%255s %d", word, &sub_);
            any_submaterial_ = any_submaterial_ || sub_ >= 0;
        } else if (has(l, "*BITMAP")) {
            bitmap(l);
        } else if (has(l, "*MATERIAL_TRANSPARENCY")) {
            f32 t = 0.0f;
            std::sscanf(l, "%255s %f", word, &t);
            if (i32* c = material_class(&Submaterial::transparency, &default_transparency_))
                *c = t > 0.5f ? 2 : t > 0.25f ? 1 : 0;
        } else if (has(l, "*MATERIAL_SELFILLUM")) {
            f32 t = 0.0f;
            std::sscanf(l, "%255s %f", word, &t);
            if (i32* c = material_class(&Submaterial::self_illumination, &default_self_illumination_))
                *c = t > 0.5f ? 2 : t > 0.0f ? 1 : 0;
        } else if (has(l, "*MESH_ANIMATION {")) {
            // The sections hold moved copies of the same vertices, which would overwrite the rest
            // pose. Reading resumes at the next object.
            geometry_ = false;
        } else if (has(l, "*GEOMOBJECT {")) {
            geometry_ = true;
            named_ = false;
            // Every object counts, a skeleton part too; its name is only
            // recorded once it is accepted.
            ase_object_names.emplace_back();
            // The three lists must grow together, since object_named returns one index that is
            // used in all of them.
            ase_object_vertex_base.push_back(mesh_.vertex_count);
            ase_object_face_base.push_back(mesh_.face_count);
        } else if (geometry_) {
            return geometry(l);
        }
        return nullptr;
    }

  private:
    i32* material_class(i32 Submaterial::*field, i32* fallback) {
        // Before the first submaterial line the value goes to the default. A slot number past the
        // array gives null, and the caller drops the value.
        if (sub_ >= 0 && sub_ < ASE_SUBMATERIALS) return &(subs_[sub_].*field);
        return sub_ < 0 ? fallback : nullptr;
    }

    // Only the picture's own name counts, looked for beside the model: a
    // name from the file never leads into another folder.
    void bitmap(const char* l) {
        if (sub_ >= 0 && sub_ < ASE_SUBMATERIALS) subs_[sub_].bitmap = true;
        // Set even when the picture cannot be loaded: from here on, only slots with a bitmap of
        // their own can make a face textured.
        bitmap_seen_ = true;
        // The first picture that loads serves the whole model; after a failure the next bitmap
        // line gets its try. "C:\art\wood.bmp" named in "data\car.ase" is looked for as
        // "data\wood.bmp".
        if (m_.textures[0].image.pixels) return;
        std::string name = quoted(l);
        const size_t cut = name.find_last_of("\\:/");
        if (cut != std::string::npos) name.erase(0, cut + 1);
        if (name.empty()) return;
        const std::string path = folder_ + name;
        if (path.size() < MODEL_NAME_SIZE && img_image_exists(path.c_str()))
            tex_load_model_image(path.c_str(), &m_.textures[0]);
    }

    const char* geometry(const char* l) {
        char word[ASE_LINE_LONGEST + 1];
        if (!named_) {
            if (!has(l, "*NODE_NAME")) return nullptr;
            const std::string name = quoted(l);
            // Skeleton parts are told by these three spellings anywhere in the name, so "bipod" is
            // left out too. Such an object adds no vertices or faces, and its entry keeps an empty
            // name.
            if (name.find("bip") != std::string::npos || name.find("BIP") != std::string::npos ||
                name.find("Bip") != std::string::npos) {
                geometry_ = false;
                return nullptr;
            }
            named_ = true;
            // Vertex and face numbers in the text restart at 0 for each object; these bases turn
            // them into positions in the shared arrays.
            vertex_base_ = mesh_.vertex_count;
            face_base_ = mesh_.face_count;
            if (!ase_object_names.empty()) {
                ase_object_names.back() = name.substr(0, ASE_NAME_SIZE - 1);
                ase_object_vertex_base.back() = vertex_base_;
                ase_object_face_base.back() = face_base_;
            }
            return nullptr;
        }
        i32 n = 0;
        if (has(l, "*TIMEVALUE")) {
            if (number_after(l, "*TIMEVALUE", &n) && n != 0) geometry_ = false;
        } else if (has(l, "*MESH_NUMVERTEX")) {
            number_after(l, "*MESH_NUMVERTEX", &n);
            // The limit applies to the mesh's total, not just to this object. The sum is made in
            // 64 bits so that it cannot overflow.
            if (n < 0 || static_cast<i64>(mesh_.vertex_count) + n > lines_) return "a vertex count the file cannot hold";
            if (!mdl_grow(mesh_.vertices, 3, mesh_.vertex_count, static_cast<i64>(mesh_.vertex_count) + n))
                return "too many vertices";
            mesh_.vertex_count += n;
        } else if (has(l, "*MESH_NUMFACES")) {
            number_after(l, "*MESH_NUMFACES", &n);
            if (n < 0 || static_cast<i64>(mesh_.face_count) + n > lines_) return "a face count the file cannot hold";
            return add_faces(n);
        } else if (has(l, "*MESH_VERTEX")) {
            i32 i = -1;
            f32 x = 0.0f, y = 0.0f, z = 0.0f;
            // An incomplete line or a vertex outside the announced count is passed over without
            // refusing the file.
            if (std::sscanf(l, "%255s %d %f %f %f", word, &i, &x, &y, &z) == 5 && i >= 0 &&
                static_cast<i64>(vertex_base_) + i < mesh_.vertex_count)
                place(mesh_.vertices + (vertex_base_ + i) * 3, x, y, z, scale_, export_turn_, turn_);
        } else if (has(l, "*MESH_FACE")) {
            face(l);
        } else if (has(l, "*MESH_NUMCVERTEX")) {
            if (!temporary(l, "*MESH_NUMCVERTEX", lines_, colours_, 3)) return "a colour count the file cannot hold";
        } else if (has(l, "*MESH_VERTCOL")) {
            i32 i = -1;
            f32 c[3] = {0, 0, 0};
            if (std::sscanf(l, "%255s %d %f %f %f", word, &i, &c[0], &c[1], &c[2]) == 5 && i >= 0 &&
                static_cast<size_t>(i) * 3 < colours_.size())
                std::copy(c, c + 3, colours_.begin() + i * 3);
        } else if (has(l, "*MESH_CFACE")) {
            colour_face(l);
        } else if (m_.textures[0].image.pixels) {
            // Texture coordinates are scaled by the picture's size, so without a loaded picture
            // these lines are ignored.
            if (has(l, "*MESH_NUMTVERTEX")) {
                if (!temporary(l, "*MESH_NUMTVERTEX", lines_, tverts_, 2)) return "a texture vertex count the file cannot hold";
            } else if (has(l, "*MESH_TVERT")) {
                texture_vertex(l, tverts_, m_.textures[0].image);
            } else if (has(l, "*MESH_TFACE")) {
                texture_face(l, tverts_, face_base_, mesh_.face_count, mesh_.face_uvs);
            }
        }
        return nullptr;
    }

    const char* add_faces(i32 n) {
        const i64 old = mesh_.face_count, now = old + n;
        // face_count is raised only after all four arrays have grown, so a failure partway leaves
        // no face counted that some array lacks.
        if (!mdl_grow(mesh_.faces, 1, old, now) || !mdl_grow(mesh_.face_flags, 1, old, now) ||
            !mdl_grow(mesh_.face_uvs, 6, old, now) || !mdl_grow(mesh_.face_colours, 9, old, now))
            return "too many faces";
        mesh_.face_count = static_cast<i32>(now);
        for (i64 f = old; f < now; ++f) {
            mesh_.faces[f].model_row = row_;
            mesh_.faces[f].face_index = static_cast<i32>(f);
            mesh_.faces[f].depth_link = -1;
        }
        // Nine bytes a face, three for each corner. Starting at 255 leaves faces without a colour
        // line white.
        if (n > 0) std::memset(mesh_.face_colours + old * 9, 255, static_cast<size_t>(n) * 9);
        return nullptr;
    }

    void face(const char* l) {
        i32 f = -1, v[3] = {-1, -1, -1};
        if (!number_after(l, "*MESH_FACE", &f) || !number_after(l, "A:", &v[0]) || !number_after(l, "B:", &v[1]) ||
            !number_after(l, "C:", &v[2]))
            return;
        const i64 index = static_cast<i64>(face_base_) + f;
        if (f < 0 || index >= mesh_.face_count) return;
        for (i32 k : v)
            if (k < 0 || static_cast<i64>(vertex_base_) + k >= mesh_.vertex_count) return;
        MeshFace& face = mesh_.faces[index];
        // Stored as an offset into the float array, not as a vertex number: with base 8, corner 2
        // becomes 3 * 10 = 30.
        for (i32 k = 0; k < 3; ++k) face.vertex_offset[k] = 3 * (vertex_base_ + v[k]);
        face.model_row = row_;
        face.face_index = static_cast<i32>(index);
        face.depth_link = -1;
        u32& flags = mesh_.face_flags[index];
        flags = 0;
        i32 mtl = 0;
        // A face without a material number keeps its corners but gets no flags, so it is neither
        // textured nor transparent.
        if (!number_after(l, "*MESH_MTLID", &mtl)) return;
        // Material numbers past the slots, and below them, fall back to the first.
        if (mtl < 0 || mtl > 31) mtl = 0;
        face.material = mtl;
        const Image& image = m_.textures[0].image;
        // With no bitmap line seen, a picture the record already held covers every slot. The mesh
        // borrows the pixel pointer, so the picture has to outlive it.
        if ((subs_[mtl].bitmap || !bitmap_seen_) && image.pixels) {
            mesh_.texture_pixels = image.pixels;
            mesh_.texture_width = image.width;
            mesh_.texture_height = image.height;
            flags |= FACE_TEXTURED;
        }
        // Once any submaterial has been declared the defaults no longer count, even for a slot
        // that set no value.
        const i32 transparency = any_submaterial_ ? subs_[mtl].transparency : default_transparency_;
        const i32 self_illumination = any_submaterial_ ? subs_[mtl].self_illumination : default_self_illumination_;
        if (transparency == 1) flags |= FACE_ALPHA_60;
        if (transparency == 2) flags |= FACE_ALPHA_35;
        if (self_illumination != 0) flags |= FACE_UNFILTERED;
    }

    void colour_face(const char* l) {
        char word[ASE_LINE_LONGEST + 1];
        i32 f = -1, c[3] = {-1, -1, -1};
        if (std::sscanf(l, "%255s %d %d %d %d", word, &f, &c[0], &c[1], &c[2]) < 5) return;
        const i64 index = static_cast<i64>(face_base_) + f;
        // The face must already have been announced by the object's face count, and all three
        // colour numbers must exist, before any byte is changed.
        if (f < 0 || index >= mesh_.face_count) return;
        for (i32 k : c)
            if (k < 0 || static_cast<size_t>(k) * 3 >= colours_.size()) return;
        for (i32 k = 0; k < 3; ++k)
            for (i32 j = 0; j < 3; ++j)
                mesh_.face_colours[index * 9 + k * 3 + j] = colour_byte(colours_[static_cast<size_t>(c[k]) * 3 + j]);
    }

    ModelRecord& m_;
    Mesh& mesh_;
    i32 row_;
    f32 scale_;
    // Points at the caller's matrix, which must live as long as the reader.
    const f32* turn_;
    f32 export_turn_[9];
    const char* file_;
    u32 lines_;
    std::string folder_;
    i32 sub_ = -1;
    bool any_submaterial_ = false;
    bool bitmap_seen_ = false;
    Submaterial subs_[ASE_SUBMATERIALS];
    i32 default_transparency_ = 0;
    i32 default_self_illumination_ = 0;
    bool geometry_ = false;
    bool named_ = false;
    i32 vertex_base_ = 0;
    i32 face_base_ = 0;
    // This list and the texture vertices below carry over from one object to the next until a new
    // count line replaces them.
    std::vector<f32> colours_;
    std::vector<f32> tverts_;
};

}  // namespace

// Returns 1 on success. Objects are added after whatever the record's mesh already holds, and a
// refusal partway does not take back what was added. ase_object_count is set only at the end, so
// it stays 0 after a refusal.
i32 mdl_parse_ase(const u8* text, u32 size, i32 row, f32 scale, const f32 orientation[9], const char* file) {
    ase_object_count = 0;
    ase_object_names.clear();
    ase_object_vertex_base.clear();
    ase_object_face_base.clear();
    ModelRecord* m = mdl_row(row);
    if (!m || !orientation) return 0;
    ModelTextLines lines(text, size, ASE_LINE_LONGEST);
    MeshReader reader(*m, row, scale, orientation, file ? file : "", lines.count());
    while (const char* l = lines.next())
        if (const char* why = reader.line(l)) return mdl_refuse(file, why);
    // A face no line filled stands on vertex 0, which must be there.
    if (m->mesh.face_count > 0 && m->mesh.vertex_count == 0) return mdl_refuse(file, "faces without vertices");
    ase_object_count = static_cast<i32>(ase_object_names.size());
    return 1;
}

i32 mdl_read_ase_mesh(const char* file, i32 row, f32 scale, const f32 orientation[9]) {
    std::vector<u8> text;
    if (!mdl_read_source(file, &text)) return mdl_refuse(file, "it cannot be read");
    return mdl_parse_ase(text.data(), static_cast<u32>(text.size()), row, scale, orientation, file);
}

namespace {

// The object of the last mesh read that a name selects: the one of that
// name, object 0 when none matches, -1 when the mesh had no object.
i32 object_named(const char* line) {
    const std::string name = quoted(line);
    // Empty entries belong to objects that were not accepted, so they cannot match. Of two objects
    // with the same name the first wins.
    for (size_t i = 0; i < ase_object_names.size(); ++i)
        if (!ase_object_names[i].empty() && name == ase_object_names[i]) return static_cast<i32>(i);
    return ase_object_names.empty() ? -1 : 0;
}

// Walks the animation sections of the text: `on_line` sees every line that
// is not skipped, with the frame it belongs to (-1 outside the sections),
// the section's number and whether the line starts that frame. Braces are
// counted on every line, skipped or not, so that a section ends where its
// own closing brace stands.
template <typename F> bool walk_sections(const u8* text, u32 size, i32 frame_count, F on_line) {
    ModelTextLines lines(text, size, ASE_LINE_LONGEST);
    i32 depth = 0, frame = -1, section = -1;
    while (const char* l = lines.next()) {
        // At most one brace of each kind is counted per line, so a block that opens and closes on
        // one line leaves the depth unchanged.
        const bool opens = std::strchr(l, '{') != nullptr, closes = std::strchr(l, '}') != nullptr;
        if (depth > 0) {
            depth += (opens ? 1 : 0) - (closes ? 1 : 0);
            if (depth <= 0) {
                depth = 0;
                frame = -1;
                continue;
            }
        }
        if (skipped(l)) continue;
        bool starts = false;
        if (depth == 0) {
            if (has(l, "*MESH_ANIMATION {")) {
                depth = 1;
                frame = -1;
                ++section;
            }
        } else if (has(l, "*TIMEVALUE")) {
            // Frames are numbered by their order in the section; the time itself is not read. Each
            // section starts again at 0, so frame 3 of every object lands in the same output
            // frame.
            ++frame;
            starts = true;
        }
        // Frames past the caller's limit are passed on as -1, like lines outside a section, so the
        // callback cannot write beyond its buffers.
        const i32 k = depth > 0 && frame < frame_count ? frame : -1;
        if (!on_line(l, k, section, starts, lines.count())) return false;
    }
    return true;
}

}  // namespace

// With null frames this only counts, up to frame_count. Otherwise frames needs room for
// frame_count * vertex_count * 3 floats. The result is the highest number of frames found in any
// section.
i32 mdl_parse_ase_animation(const u8* text, u32 size, f32* frames, i32 vertex_count, f32 scale, i32 frame_count,
                            i32 face_count, f32** animated_uvs, i32 row, const char* file) {
    ase_frame_count = 0;
    if (frame_count <= 0 || vertex_count < 0 || face_count < 0) return 0;
    walk_sections(text, size, frame_count, [](const char*, i32 k, i32, bool, u32) {
        ase_frame_count = std::max(ase_frame_count, k + 1);
        return true;
    });
    if (!frames) return ase_frame_count;

    const ModelRecord* m = mdl_row(row);
    const i64 n = static_cast<i64>(vertex_count) * 3;
    // Every frame starts as the rest pose, so objects without animation still stand in place. If
    // the record has too few vertices, the caller's contents stay as they are.
    const Mesh* own = m && m->mesh.vertices && m->mesh.vertex_count >= vertex_count ? &m->mesh : nullptr;
    for (i32 k = 0; own && k < frame_count; ++k)
        std::memcpy(frames + k * n, own->vertices, static_cast<size_t>(n) * sizeof(f32));
    // Every frame the caller may ask for has its coordinates, found or not.
    f32* uvs = nullptr;
    if (animated_uvs) {
        // The old block is freed first, so the pointer must be initialised on entry. The new block
        // passes to the caller.
        plat_free_ptr(*animated_uvs);
        if (!mdl_grow(uvs, 6, 0, static_cast<i64>(face_count) * frame_count)) return mdl_refuse(file, "too many frames");
        const bool same = m && m->mesh.face_uvs && m->mesh.face_count >= face_count;
        for (i32 k = 0; same && k < frame_count; ++k)
            std::memcpy(uvs + static_cast<i64>(k) * face_count * 6, m->mesh.face_uvs,
                        static_cast<size_t>(face_count) * 6 * sizeof(f32));
        *animated_uvs = uvs;
    }
    const Image* image = m && m->textures[0].image.pixels ? &m->textures[0].image : nullptr;
    f32 l[9], turn[9];
    export_turn(l);
    // The mesh reader gets this turn from its caller; the two must agree, or the frames would be
    // turned differently from the rest pose.
    mdl_ase_orientation(turn);
    i32 vertex_base = 0, face_base = 0;
    std::vector<f32> tverts;
    const bool read = walk_sections(text, size, frame_count, [&](const char* line, i32 k, i32 section, bool starts, u32 lines) {
        char word[ASE_LINE_LONGEST + 1];
        // Handled before the frame test, because an object's name stands outside its animation
        // section, where k is -1.
        if (has(line, "*NODE_NAME")) {
            const i32 o = object_named(line);
            vertex_base = o >= 0 ? ase_object_vertex_base[static_cast<size_t>(o)] : 0;
            face_base = o >= 0 ? ase_object_face_base[static_cast<size_t>(o)] : 0;
        }
        if (k < 0) return true;
        // A vertex not listed in a frame keeps its place from the frame before. Only the first
        // section may do this: a later one would copy the previous frame over what earlier objects
        // have already written into frame k.
        if (starts && section == 0 && k >= 1)
            std::memcpy(frames + k * n, frames + (k - 1) * n, static_cast<size_t>(n) * sizeof(f32));
        if (has(line, "*MESH_VERTEX")) {
            i32 i = -1;
            f32 x = 0.0f, y = 0.0f, z = 0.0f;
            if (std::sscanf(line, "%255s %d %f %f %f", word, &i, &x, &y, &z) == 5 && i >= 0 &&
                static_cast<i64>(vertex_base) + i < vertex_count)
                place(frames + k * n + (vertex_base + i) * 3, x, y, z, scale, l, turn);
        } else if (!image || !uvs) {
            return true;
        } else if (has(line, "*MESH_NUMTVERTEX")) {
            // A false result stops the walk, and the whole animation is then refused.
            return temporary(line, "*MESH_NUMTVERTEX", lines, tverts, 2);
        } else if (has(line, "*MESH_TVERT")) {
            texture_vertex(line, tverts, *image);
        } else if (has(line, "*MESH_TFACE")) {
            texture_face(line, tverts, face_base, face_count, uvs + static_cast<i64>(k) * face_count * 6);
        }
        return true;
    });
    if (!read) return mdl_refuse(file, "a texture vertex count the file cannot hold");
    return ase_frame_count;
}

i32 mdl_load_ase_animation(const char* file, f32* frames, i32 vertex_count, f32 scale, i32 frame_count,
                           i32 face_count, f32** animated_uvs, i32 row) {
    std::vector<u8> text;
    // A model without its animation file stands still: nothing to report.
    if (!mdl_read_source(file, &text)) {
        // Cleared here because the parser, which normally resets it, is not reached; the last
        // model's count would otherwise remain.
        ase_frame_count = 0;
        return 0;
    }
    return mdl_parse_ase_animation(text.data(), static_cast<u32>(text.size()), frames, vertex_count, scale,
                                   frame_count, face_count, animated_uvs, row, file);
}
