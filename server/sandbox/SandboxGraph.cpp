/*
 * Answers a graph request for the account already placed in Call::me. Graph splits the "path"
 * field into node, edge and query, accepts the caller's own node only, and finds the edge's
 * handler in kEdges. The handlers share a GraphCall, which looks parameters up in the path's query
 * and then in the form. They check permissions and parameters before they read or write the node's
 * data, and turn a store failure into an error reply.
 */
#include "server/sandbox/SandboxGraph.h"

#include "server/crypto/Base64.h"
#include "server/sandbox/SandboxPicture.h"

namespace server::sandbox {
namespace {

// A graph request: "method" and "path" fields naming a node (me) and an edge.
struct GraphCall {
    Call& call;
    // `method` and `edge` are views into the form fields or literals, so they are valid only while
    // the Call lives; `params` owns its text.
    std::string_view method;  // GET or POST
    Pairs params;             // the path's query
    std::string_view edge;

    // Query parameters first, then the form's (a POST may carry them either way).
    std::optional<std::string_view> Param(std::string_view name) const {
        // With the path "me/friends?limit=5" and a form field limit=9 the answer is 5. An empty
        // value in the query still counts as present and hides the form's.
        if (auto v = Find(params, name)) return v;
        return call.Field(name);
    }
    // The string alternative is an error text for the caller. The fallback applies when "fields"
    // is absent or empty; a problem found by ParseFields passes through unchanged.
    std::variant<std::vector<RequestedField>, std::string> Fields(std::string_view fallback) const {
        auto f = Param("fields");
        auto parsed = ParseFields(f && !f->empty() ? *f : fallback);
        if (auto* list = std::get_if<std::vector<RequestedField>>(&parsed)) {
            for (const auto& asked : *list)
                if (asked.name != "id" && asked.name != "name" && asked.name != "picture")
                    return "(#100) Tried accessing nonexisting field (" + asked.name + ") on node type (User)";
        }
        return parsed;
    }
};

Reply WrongMethod(const GraphCall& g) {
    return ParamError("(#100) Unsupported " + std::string(g.method == "GET" ? "get" : "post") + " request");
}

Reply NodeEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    auto fields = g.Fields("id,name");
    if (auto* problem = std::get_if<std::string>(&fields)) return ParamError(*problem);
    auto account = g.call.store.FindAccount(g.call.me);
    if (!account) return StoreFailed(account.Error());
    // A token can resolve to an account that the store no longer finds; the caller then sees the
    // same reply as for a bad token.
    if (!*account) return BadToken();
    Json out = Json::object();
    for (const auto& f : std::get<std::vector<RequestedField>>(fields)) {
        if (f.name == "name") out["name"] = (*account)->name;
        if (f.name == "picture") out["picture"] = g.call.PictureNode(g.call.me, PictureSize(f.width, f.height, f.type));
    }
    // Written whether asked for or not, which is why the loop above skips "id".
    out["id"] = IdText(g.call.me);
    return JsonReply(out);
}

Reply PermissionsEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    auto perms = g.call.store.Permissions(g.call.me);
    if (!perms) return StoreFailed(perms.Error());
    Json data = Json::array();
    for (const auto& p : *perms)
        data.push_back(Json{{"permission", p.name}, {"status", p.granted ? "granted" : "declined"}});
    return JsonReply(Json{{"data", std::move(data)}});
}

Reply FriendsEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    // Checked before the parameters, so a caller without the permission gets that error even when
    // the limit is wrong too.
    auto allowed = g.call.store.HasPermission(g.call.me, "user_friends");
    if (!allowed) return StoreFailed(allowed.Error());
    if (!*allowed) return PermissionError("user_friends");
    std::size_t limit = 25;
    if (auto l = g.Param("limit")) {
        auto n = ParseNumber(*l, 1, static_cast<long long>(kMaxFriendsPage));
        // The text spells the upper bound out, so it has to change together with kMaxFriendsPage.
        if (!n) return ParamError("(#100) limit must be between 1 and 5000");
        limit = static_cast<std::size_t>(*n);
    }
    // The cursor is the id of the last friend already seen; 0 starts at the beginning.
    std::int64_t after = 0;
    if (auto a = g.Param("after"); a && !a->empty()) {
        auto n = ParseId(*a);
        if (!n) return ParamError("(#100) Bad paging cursor");
        after = *n;
    }
    auto fields = g.Fields("id,name");
    if (auto* problem = std::get_if<std::string>(&fields)) return ParamError(*problem);
    // Asks for one row more than wanted to learn whether another page follows. With a limit of 25,
    // 26 rows mean yes and the extra one is dropped, while 25 rows mean this is the last page.
    auto page = g.call.store.Friends(g.call.me, after, limit + 1);
    if (!page) return StoreFailed(page.Error());
    // Counts all the caller's friends, not just those on this page.
    auto total = g.call.store.FriendCount(g.call.me);
    if (!total) return StoreFailed(total.Error());
    const bool more = page->size() > limit;
    if (more) page->pop_back();
    Json data = Json::array();
    for (const auto& f : *page) data.push_back(g.call.FriendItem(f, &std::get<std::vector<RequestedField>>(fields)));
    Json paging = Json::object();
    // front() and back() need at least one row, so an empty page gets an empty paging object.
    if (!page->empty()) {
        paging["cursors"] = Json{{"before", IdText(page->front().id)}, {"after", IdText(page->back().id)}};
        if (more) {
            // A graph path without a host, to be sent back as the next "path". It repeats the
            // limit and the fields so that the next page has the same size and shape.
            std::string next = "me/friends?limit=" + std::to_string(limit) + "&after=" + IdText(page->back().id);
            if (auto f = g.Param("fields"); f && !f->empty()) next += "&fields=" + std::string(*f);
            paging["next"] = next;
        }
    }
    Json out = Json::object();
    out["data"] = std::move(data);
    out["paging"] = std::move(paging);
    out["summary"] = Json{{"total_count", *total}};
    return JsonReply(out);
}

Reply PictureEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    int w = 0, h = 0;
    // A width or height that is unreadable or outside 1 to 10000 counts as not given instead of
    // being an error; PictureSize then settles the size from what is left.
    if (auto v = g.Param("width")) w = static_cast<int>(ParseNumber(*v, 1, 10000).value_or(0));
    if (auto v = g.Param("height")) h = static_cast<int>(ParseNumber(*v, 1, 10000).value_or(0));
    const int size = PictureSize(w, h, g.Param("type").value_or(""));
    // Only the exact text "false" asks for the JSON description; otherwise the reply is the
    // picture's own.
    if (g.Param("redirect").value_or("") == "false") return JsonReply(g.call.PictureNode(g.call.me, size));
    return PictureReply(g.call.me, size);
}

Reply PhotosEdge(GraphCall& g) {
    if (g.method != "POST") return WrongMethod(g);
    auto allowed = g.call.store.HasPermission(g.call.me, "publish_actions");
    if (!allowed) return StoreFailed(allowed.Error());
    if (!*allowed) return PermissionError("publish_actions");
    const auto image = g.call.Field("image");
    if (!image || image->empty()) return GraphError(400, "OAuthException", 324, "(#324) Requires upload file");
    // Decoded only to check that it is a PNG: AddPhoto below is handed the base64 text as it came.
    auto bytes = DecodeBase64(*image);
    if (!bytes || !LooksLikePng(*bytes))
        return GraphError(400, "OAuthException", 324, "(#324) The uploaded file is not a PNG picture");
    std::string fileName(g.call.Field("image_filename").value_or("image.png"));
    if (fileName.size() > 255) fileName.resize(255);
    const auto caption = g.call.FieldOr("caption");
    if (caption.size() > kMaxShareTextBytes) return ParamError("(#100) The caption is too long");
    auto id = g.call.store.AddPhoto(g.call.me, fileName, caption, *image, g.call.now);
    if (!id) return StoreFailed(id.Error());
    // The post id joins owner and photo: photo 12 of account 7 gives "7_12".
    return JsonReply(Json{{"id", IdText(*id)}, {"post_id", IdText(g.call.me) + "_" + IdText(*id)}});
}

Reply AppRequestsEdge(GraphCall& g) {
    if (g.method != "GET") return WrongMethod(g);
    auto list = g.call.store.ReceivedAppRequests(g.call.me, 100);
    if (!list) return StoreFailed(list.Error());
    Json data = Json::array();
    for (const auto& r : *list) {
        Json item = Json::object();
        // One request can have several recipients, so the recipient's id is added: request 12 seen
        // by account 7 is "12_7".
        item["id"] = IdText(r.id) + "_" + IdText(g.call.me);
        item["from"] = Json{{"id", IdText(r.senderId)}, {"name", r.senderName}};
        item["message"] = r.message;
        if (!r.data.empty()) item["data"] = r.data;
        item["created_time"] = r.createdAt;
        data.push_back(std::move(item));
    }
    return JsonReply(Json{{"data", std::move(data)}});
}

// The edges of the caller's own node ("me" or its id); the empty edge is the node itself.
struct GraphEdge {
    std::string_view edge;
    std::string_view method;
    Reply (*handle)(GraphCall&);
};

// A new edge needs only its handler and a row here. The method in the row is compared before the
// handler is called.
constexpr GraphEdge kEdges[] = {
    {"", "GET", NodeEdge},
    {"permissions", "GET", PermissionsEdge},
    {"friends", "GET", FriendsEdge},
    {"picture", "GET", PictureEdge},
    {"photos", "POST", PhotosEdge},
    {"apprequests", "GET", AppRequestsEdge},
};

}  // namespace

Reply Graph(Call& c) {
    GraphCall g{c, c.Field("method").value_or("GET"), {}, {}};
    if (g.method != "GET" && g.method != "POST") return ParamError("(#100) method is GET or POST");
    std::string_view graphPath = c.FieldOr("path");
    if (graphPath.empty()) return Missing("path");
    // "/me/friends?limit=25" gives the query "limit=25", the node "me" and the edge "friends".
    // Without a '?' the position is npos, so the query is empty and the substr below keeps the
    // whole path.
    const std::size_t gq = graphPath.find('?');
    auto params = ParseQuery(gq == std::string_view::npos ? std::string_view{} : graphPath.substr(gq + 1));
    if (auto* error = std::get_if<FormError>(&params)) return ParamError("(#100) " + error->problem + " in path");
    g.params = std::move(std::get<Pairs>(params));
    graphPath = graphPath.substr(0, gq);
    while (!graphPath.empty() && graphPath.front() == '/') graphPath.remove_prefix(1);
    while (!graphPath.empty() && graphPath.back() == '/') graphPath.remove_suffix(1);
    const std::size_t slash = graphPath.find('/');
    const std::string_view node = graphPath.substr(0, slash);
    // Everything after the first slash is the edge, so "me/friends/x" looks for "friends/x" and
    // ends in the unknown path error.
    g.edge = slash == std::string_view::npos ? std::string_view{} : graphPath.substr(slash + 1);
    if (node != "me" && node != IdText(c.me)) {
        return ParamError("(#100) Unsupported request. Object with ID '" + std::string(node) +
                          "' does not exist, cannot be loaded due to missing permissions, or does not support "
                          "this operation");
    }
    for (const auto& e : kEdges) {
        // The edge is matched before the method, so a known edge called the wrong way gets
        // WrongMethod and not the unknown path error.
        if (e.edge != g.edge) continue;
        if (g.method != e.method) return WrongMethod(g);
        return e.handle(g);
    }
    return GraphError(400, "OAuthException", 2500, "Unknown path components: /" + std::string(g.edge));
}

}  // namespace server::sandbox
